/*
 * Carries out what listeners ask for: it counts requests until a threshold acts, folds marks into
 * the rating of the current track, runs the admin commands and passes votes to the poll.
 * ChatServer::Dispatch hands in the text with its tag, and each handler cuts off the tag itself
 * where it needs the rest. Admin commands go through FromAdmin first. The two request counters
 * live as long as this object and are shared by all listeners, and the thresholds are read from
 * the settings at each request.
 */
#include "chat/ListenerRequests.h"

#include "audience/News.h"
#include "audience/Poll.h"
#include "chat/Arcp.h"
#include "chat/ListenerServers.h"
#include "chat/PeerConnection.h"
#include "platform/text/TextToInt.h"
#include "playlist/Playlist.h"
#include "report/EventReport.h"
#include "report/ReportText.h"
#include "settings/InstallationSettings.h"
#include "settings/StationSettings.h"
#include "station/TrackCommands.h"

namespace tw {

using namespace Qt::StringLiterals;

ListenerRequests::ListenerRequests(ListenerHandlers& chat, ListenerServers& listeners,
                                   StationSettings& settings,
                                   const InstallationSettings& installation, EventReport& report,
                                   Observable<QString>& status, TrackCommands& tracks,
                                   Playlist& playlist, Poll& poll, News& news,
                                   std::function<void()> quit)
    : listeners_(listeners),
      settings_(settings),
      installation_(installation),
      report_(report),
      status_(status),
      tracks_(tracks),
      playlist_(playlist),
      poll_(poll),
      news_(news),
      quit_(std::move(quit)),
      chat_(&chat) {
  // The operator's answer to the alarm: any change of the threshold clears the panel.
  qualityObserver_ = settings_.Users.QueryQuality.Observe([this](int) { status_.Set(QString()); });
}

// The observer captures this, and the settings are only referenced here, so it must be gone before
// this object is.
ListenerRequests::~ListenerRequests() {
  settings_.Users.QueryQuality.Unobserve(qualityObserver_);
}

QString ListenerRequests::QualityAlarm() {
  return u"Необходима смена качества радио!"_s;
}

// An old rating of 0 counts as unrated, so the mark is taken as it is. Otherwise the mean is cut
// towards zero: 5 and 2 give 7 / 2 = 3, while 1 and 0 give 0, after which the next mark counts as
// the first again.
int ListenerRequests::CombinedRating(int old, int mark) {
  if (old == 0) {
    return mark;
  }
  // In 64 bits: two ratings near the int bounds must not overflow; the mean fits again.
  return static_cast<int>((static_cast<qint64>(old) + mark) / 2);
}

bool ListenerRequests::FromAdmin(PeerConnection& c, const QString& tag) {
  if (installation_.IsAdminAddress(c.Address())) {
    return true;
  }
  report_.AddAlways(ReportText::AdminCommandRefused(tag, c.Address()));
  return false;
}

void ListenerRequests::PollVoteArcp1(PeerConnection& c, QString& t) {
  poll_.ReportVote(c, t.mid(5));  // the whole rest after "#POLL"
}

void ListenerRequests::CountVote(PeerConnection& c, const QString& option) {
  poll_.CountVote(c, option);
}

// Only the tag is taken off t; the version is copied, not removed. Without a bar the version is
// empty, yet the report line is written and the news answer still goes out.
void ListenerRequests::ClientConfig(PeerConnection& c, QString& t) {
  t.remove(0, 4);
  const qsizetype bar = t.indexOf(u'|');
  const QString version = bar < 0 ? QString() : t.left(bar);
  report_.Add(ReportCategory::ClientVersion, ReportText::ClientVersion(version));
  listeners_.Chat().SendTo(c, Arcp::LastNewsAnswer(news_.LastNewsText.Get()));
}

void ListenerRequests::Crash(PeerConnection& c, QString&) {
  if (FromAdmin(c, u"#CRASH"_s)) {
    // quit_ must hold a function: calling an empty std::function throws.
    quit_();
  }
}

void ListenerRequests::NextAdmin(PeerConnection& c, QString&) {
  if (FromAdmin(c, u"#NEXTADMIN"_s)) {
    tracks_.NextTrack();
  }
}

void ListenerRequests::BackAdmin(PeerConnection& c, QString&) {
  if (FromAdmin(c, u"#BACKADMIN"_s)) {
    tracks_.PreviousTrack();
  }
}

void ListenerRequests::PlayRow(PeerConnection& c, QString& t) {
  if (!FromAdmin(c, u"#GET"_s)) {
    return;
  }
  // Rows count from 0: "#GET3" plays row 3, and in a list of three rows it is ignored.
  const int row = TextToInt(QStringView(t).mid(4));
  PlaylistTable& table = playlist_.Table();
  if (row < 0 || row >= table.Count()) {
    return;
  }
  // PlaySelectedRow takes no row number, so the selection has to be set first.
  table.SelectOnly(row);
  tracks_.PlaySelectedRow();
}

void ListenerRequests::TrackVote(PeerConnection& c, QString& t) {
  t.remove(0, 5);
  // Kept as text because the report shows the mark as the listener sent it, while m serves the
  // range test and the mean.
  const QString mark = t;
  const int m = TextToInt(mark);
  if (m < kLowestMark || m > kHighestMark) {
    return;  // no mark a player gives: junk must not drag the rating anywhere
  }
  PlaylistTable& table = playlist_.Table();
  const int current = table.Player().CurrentIndex();
  if (current >= table.Count()) {
    return;  // nothing on air to rate
  }
  // Row's value is edited as a copy, so the new rating reaches the table only through Update. With
  // a rating of "4" and a mark of 1 it becomes "2".
  PlaylistEntry entry = table.Row(current);
  entry.Rating = QString::number(CombinedRating(TextToInt(entry.Rating), m));
  table.Update(current, entry);
  report_.Add(ReportCategory::TrackRated, ReportText::TrackRated(c.Address(), entry.Path, mark));
}

// With a threshold of 3, the third request skips the track and the count starts again from 0.
// Requests are not told apart by sender, so one listener can make up all three.
void ListenerRequests::NextTrackRequest(PeerConnection& c, QString&) {
  NextTrackRequests.Set(NextTrackRequests.Get() + 1);
  report_.Add(ReportCategory::NextTrackRequest, ReportText::NextTrackRequest(c.Address()));
  if (NextTrackRequests.Get() >= settings_.Users.QueryChangeTrack.Get()) {
    tracks_.NextTrack();
    NextTrackRequests.Set(0);
  }
}

void ListenerRequests::QualityRequest(PeerConnection& c, QString&) {
  QualityRequests.Set(QualityRequests.Get() + 1);
  report_.Add(ReportCategory::QualityRequest, ReportText::QualityRequest(c.Address()));
  if (QualityRequests.Get() >= settings_.Users.QueryQuality.Get()) {
    status_.Set(QualityAlarm());
    // Only the count starts over; the alarm text stays in the panel until the threshold setting
    // changes or something else writes there.
    QualityRequests.Set(0);
  }
}

}  // namespace tw
