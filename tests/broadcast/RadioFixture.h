#pragma once

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "station/Station.h"
#include "support/TestSupport.h"

namespace tw::test {

// Tracks made once per test program with the ffmpeg command (lavfi sine tones).
struct RadioTracks {
  QString dir;
  QString a;       // MP3, 1 s, artist "Artist A", title "Title A"
  QString b;       // MP3, 1 s, artist "Artist B", title "Title B"
  QString plain;   // WAV, 1 s, no tags: shown by its file name "plain"
  QString broken;  // "broken.mp3": text, no audio
};
const RadioTracks& SharedTracks();
// MP3, 60 s, tagged as track a: one the test moves on from, or stops, while it plays, however
// slowly a busy machine lets the test get there. Made on first use.
const QString& LongTrack();

// A started station in a temporary folder, every port ephemeral, the microphone silent; the
// close and destroy steps run at the fixture's end. Every event of the broadcast is recorded
// in order ("item N", "skipped FILE NAME", "done", "error TEXT") with the time it came and the
// seconds of audio the engine had sent by then, and so is each status text.
class RadioFixture : public ::testing::Test {
 protected:
  RadioFixture();
  ~RadioFixture() override;

  void AddRows(const QStringList& paths);
  void Record(const QString& event);
  // The recorded events that are not levels or progress.
  bool WaitFor(const QString& event, int ms = 20000);
  int Count(const QString& event) const { return int(events_.count(event)); }
  QString Path(const QString& name) const { return dir_.path() + u'/' + name; }
  QStringList ReportLines() const;  // the report's lines without their time prefix

  QTemporaryDir dir_;
  RecordingPrompt prompt_;
  std::unique_ptr<Station> station_;
  QStringList events_;
  QList<qint64> eventTimes_;  // ms since the fixture began, one per event
  // The engine's progress marks (one per second of audio) before each event: they come in
  // the engine's order, so they tell audio time however late a busy machine delivers them.
  QList<int> eventSeconds_;
  int progressMarks_ = 0;
  QElapsedTimer clock_;
  QStringList statuses_;
};

}  // namespace tw::test
