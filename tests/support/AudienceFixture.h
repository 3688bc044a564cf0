#pragma once

#include <QStringList>

#include "playlist/Playlist.h"
#include "station/TrackCommands.h"
#include "support/ListenerFixture.h"

namespace tw::test {

// Track commands that record what was asked of them.
class RecordingTracks : public TrackCommands {
 public:
  void NextTrack() override { calls << QStringLiteral("next"); }
  void PreviousTrack() override { calls << QStringLiteral("previous"); }
  void PlaySelectedRow() override { calls << QStringLiteral("play"); }
  QStringList calls;
};

// A listener station whose track commands are recorded, with helpers for the playlist rows and
// for messages that must each arrive as one read.
class AudienceFixture : public ListenerFixture {
 protected:
  static constexpr const char* kStranger = "127.0.0.2";  // not on the admin list

  void SetUp() override {
    ListenerFixture::SetUp();
    station->SetTrackCommands(&tracks);
  }
  void TearDown() override {
    station->SetTrackCommands(nullptr);
    ListenerFixture::TearDown();
  }

  // Rows "Track 0" .. with the given ratings; the player's current index at current.
  void Rows(const QStringList& ratings, int current = 0) {
    PlaylistTable& table = station->Playlist().Table();
    table.Clear();
    for (int i = 0; i < ratings.size(); ++i) {
      PlaylistEntry e;
      e.Title = QStringLiteral("Track %1").arg(i);
      e.Path = QStringLiteral("/music/%1.mp3").arg(i);
      e.Rating = ratings[i];
      table.Append(e);
    }
    table.Player().SetCurrentIndex(current);
  }

  // Sends one message and waits until the report has grown by one line: every request, vote
  // and refused command leaves exactly one.
  void SendReported(Player& p, const QByteArray& message) {
    const qsizetype before = station->Report().Lines().size();
    p.Send(message);
    EXPECT_TRUE(WaitUntil([&] { return station->Report().Lines().size() > before; }))
        << message.toStdString();
  }
  QString LastReportLine() { return ReportLines().value(ReportLines().size() - 1); }

  RecordingTracks tracks;
};

}  // namespace tw::test
