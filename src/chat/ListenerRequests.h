#pragma once

#include <QString>
#include <functional>

#include "chat/ListenerHandlers.h"
#include "station/Observable.h"

namespace tw {

class EventReport;
class InstallationSettings;
class ListenerServers;
class News;
class Playlist;
class Poll;
class StationSettings;
class TrackCommands;

// What the players ask of the station on the chat port: track and quality change requests
// (counted against their thresholds), ratings of the track on air, the skip and play commands,
// the end of the station, the ARCP1 version report; and the poll votes of both ports, which go
// to the poll. The chat messages it does not handle go on to the handlers it was given
// (the chat relay), so both facets sit behind the one set of call sites.
//
// The commands that end the station or move the playlist ("#CRASH", "#NEXTADMIN",
// "#BACKADMIN", "#GET") are obeyed only from the installation's admin addresses; from any
// other address they leave a report line and do nothing else. "#NEXTADMIN" still counts as a
// track change request from anyone, as "#NEXT" does. Main thread only.
class ListenerRequests : public ListenerHandlers {
 public:
  // status: the status bar's first section, where the quality alarm shows; quit: the
  // application quit that "#CRASH" asks for.
  ListenerRequests(ListenerHandlers& chat, ListenerServers& listeners, StationSettings& settings,
                   const InstallationSettings& installation, EventReport& report,
                   Observable<QString>& status, TrackCommands& tracks, Playlist& playlist,
                   Poll& poll, News& news, std::function<void()> quit);
  ~ListenerRequests() override;

  bool ChatMessage(PeerConnection& c, QString& t) override { return chat_->ChatMessage(c, t); }
  void PrivateMessage(PeerConnection& c, QString& t) override { chat_->PrivateMessage(c, t); }
  bool ChatMessageArcp1(PeerConnection& c, QString& t) override {
    return chat_->ChatMessageArcp1(c, t);
  }
  void OperatorMessage(PeerConnection& c, QString& t) override { chat_->OperatorMessage(c, t); }

  void PollVoteArcp1(PeerConnection& c, QString& t) override;
  void ClientConfig(PeerConnection& c, QString& t) override;
  void Crash(PeerConnection& c, QString& t) override;
  void NextAdmin(PeerConnection& c, QString& t) override;
  void BackAdmin(PeerConnection& c, QString& t) override;
  void PlayRow(PeerConnection& c, QString& t) override;
  void TrackVote(PeerConnection& c, QString& t) override;
  void NextTrackRequest(PeerConnection& c, QString& t) override;
  void QualityRequest(PeerConnection& c, QString& t) override;
  void CountVote(PeerConnection& c, const QString& option) override;

  // The requests counted since start-up or since their threshold was last reached.
  Observable<int> NextTrackRequests{0};
  Observable<int> QualityRequests{0};
  // What the play history hears of: a rating of the track on air (its new rating), and a
  // request for another track. Either may be empty.
  std::function<void(int rating)> OnTrackRated;
  std::function<void()> OnSkipAsked;

  // The text of the first status bar panel when the quality requests reach their threshold.
  static QString QualityAlarm();
  // The marks a listener may give, those of the rating itself; any other "#VOTE" is ignored.
  static constexpr int kLowestMark = 0;
  static constexpr int kHighestMark = 5;
  // The new rating of a track rated old when a listener gives it mark; a rating loaded from
  // a list file may lie anywhere in int, and the result stays there.
  static int CombinedRating(int old, int mark);

 private:
  // True when c may send the admin commands; otherwise the refusal is reported.
  bool FromAdmin(PeerConnection& c, const QString& tag);

  ListenerServers& listeners_;
  StationSettings& settings_;
  const InstallationSettings& installation_;
  EventReport& report_;
  Observable<QString>& status_;
  TrackCommands& tracks_;
  Playlist& playlist_;
  Poll& poll_;
  News& news_;
  std::function<void()> quit_;
  ListenerHandlers* chat_;
  int qualityObserver_ = 0;
};

}  // namespace tw
