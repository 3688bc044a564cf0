#include "chat/ListenerRequests.h"

#include "audience/News.h"
#include "audience/Poll.h"
#include "chat/Arcp.h"
#include "chat/ListenerServers.h"
#include "chat/PeerConnection.h"
#include "platform/text/TextToInt.h"
#include "report/ReportText.h"
#include "station/Station.h"
#include "station/TrackCommands.h"
#include "stats/StatsRecorder.h"

namespace tw {

using namespace Qt::StringLiterals;

ListenerRequests::ListenerRequests(Station& station, ListenerHandlers& chat)
    : station_(station), chat_(&chat) {
  // The operator's answer to the alarm: any change of the threshold clears the panel.
  qualityObserver_ = station_.Settings().Users.QueryQuality.Observe(
      [this](int) { station_.StatusMessage.Set(QString()); });
}

ListenerRequests::~ListenerRequests() {
  station_.Settings().Users.QueryQuality.Unobserve(qualityObserver_);
}

QString ListenerRequests::QualityAlarm() {
  return u"Необходима смена качества радио!"_s;
}

int ListenerRequests::CombinedRating(int old, int mark) {
  if (old == 0) {
    return mark;
  }
  // In 64 bits: two ratings near the int bounds must not overflow; the mean fits again.
  return static_cast<int>((static_cast<qint64>(old) + mark) / 2);
}

bool ListenerRequests::FromAdmin(PeerConnection& c, const QString& tag) {
  if (station_.Installation().IsAdminAddress(c.Address())) {
    return true;
  }
  station_.Report().AddAlways(ReportText::AdminCommandRefused(tag, c.Address()));
  return false;
}

void ListenerRequests::PollVoteArcp1(PeerConnection& c, QString& t) {
  station_.Poll().ReportVote(c, t.mid(5));  // the whole rest after "#POLL"
}

void ListenerRequests::CountVote(PeerConnection& c, const QString& option) {
  station_.Poll().CountVote(c, option);
}

void ListenerRequests::ClientConfig(PeerConnection& c, QString& t) {
  t.remove(0, 4);
  const qsizetype bar = t.indexOf(u'|');
  const QString version = bar < 0 ? QString() : t.left(bar);
  station_.Report().Add(ReportCategory::ClientVersion, ReportText::ClientVersion(version));
  station_.Listeners().Chat().SendTo(c, Arcp::LastNewsAnswer(station_.News().LastNewsText.Get()));
}

void ListenerRequests::Crash(PeerConnection& c, QString&) {
  if (FromAdmin(c, u"#CRASH"_s)) {
    station_.Quit();
  }
}

void ListenerRequests::NextAdmin(PeerConnection& c, QString&) {
  if (FromAdmin(c, u"#NEXTADMIN"_s)) {
    station_.RequestTracks().NextTrack();
  }
}

void ListenerRequests::BackAdmin(PeerConnection& c, QString&) {
  if (FromAdmin(c, u"#BACKADMIN"_s)) {
    station_.RequestTracks().PreviousTrack();
  }
}

void ListenerRequests::PlayRow(PeerConnection& c, QString& t) {
  if (!FromAdmin(c, u"#GET"_s)) {
    return;
  }
  const int row = TextToInt(QStringView(t).mid(4));
  PlaylistTable& table = station_.Playlist().Table();
  if (row < 0 || row >= table.Count()) {
    return;
  }
  table.SelectOnly(row);
  station_.RequestTracks().PlaySelectedRow();
}

void ListenerRequests::TrackVote(PeerConnection& c, QString& t) {
  t.remove(0, 5);
  const QString mark = t;
  const int m = TextToInt(mark);
  if (m < kLowestMark || m > kHighestMark) {
    return;  // no mark a player gives: junk must not drag the rating anywhere
  }
  PlaylistTable& table = station_.Playlist().Table();
  const int current = table.Player().CurrentIndex();
  if (current >= table.Count()) {
    return;  // nothing on air to rate
  }
  PlaylistEntry entry = table.Row(current);
  entry.Rating = QString::number(CombinedRating(TextToInt(entry.Rating), m));
  table.Update(current, entry);
  station_.History().VoteCounted(TextToInt(entry.Rating));
  station_.Report().Add(ReportCategory::TrackRated,
                        ReportText::TrackRated(c.Address(), entry.Path, mark));
}

void ListenerRequests::NextTrackRequest(PeerConnection& c, QString&) {
  WindowState& state = station_.State();
  ++state.NextTrackRequests;
  station_.History().RequestCounted();
  station_.Report().Add(ReportCategory::NextTrackRequest,
                        ReportText::NextTrackRequest(c.Address()));
  if (state.NextTrackRequests >= station_.Settings().Users.QueryChangeTrack.Get()) {
    station_.RequestTracks().NextTrack();
    state.NextTrackRequests = 0;
  }
}

void ListenerRequests::QualityRequest(PeerConnection& c, QString&) {
  WindowState& state = station_.State();
  ++state.QualityRequests;
  station_.Report().Add(ReportCategory::QualityRequest, ReportText::QualityRequest(c.Address()));
  if (state.QualityRequests >= station_.Settings().Users.QueryQuality.Get()) {
    station_.StatusMessage.Set(QualityAlarm());
    state.QualityRequests = 0;
  }
}

}  // namespace tw
