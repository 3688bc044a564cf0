#pragma once

#include "chat/ListenerHandlers.h"

namespace tw {

// Handlers that pass every message on to the handlers installed before them. A facet that
// handles a few of the messages derives from this and overrides only those, so the chat
// relay and the request handlers can stand in the same dispatch without knowing each other.
class ForwardingHandlers : public ListenerHandlers {
 public:
  explicit ForwardingHandlers(ListenerHandlers& next) : next_(next) {}

  bool ChatMessage(PeerConnection& c, QString& t) override { return next_.ChatMessage(c, t); }
  void PrivateMessage(PeerConnection& c, QString& t) override { next_.PrivateMessage(c, t); }
  bool ChatMessageArcp1(PeerConnection& c, QString& t) override {
    return next_.ChatMessageArcp1(c, t);
  }
  void PollVoteArcp1(PeerConnection& c, QString& t) override { next_.PollVoteArcp1(c, t); }
  void ClientConfig(PeerConnection& c, QString& t) override { next_.ClientConfig(c, t); }
  void Crash(PeerConnection& c, QString& t) override { next_.Crash(c, t); }
  void NextAdmin(PeerConnection& c, QString& t) override { next_.NextAdmin(c, t); }
  void BackAdmin(PeerConnection& c, QString& t) override { next_.BackAdmin(c, t); }
  void PlayRow(PeerConnection& c, QString& t) override { next_.PlayRow(c, t); }
  void TrackVote(PeerConnection& c, QString& t) override { next_.TrackVote(c, t); }
  void OperatorMessage(PeerConnection& c, QString& t) override { next_.OperatorMessage(c, t); }
  void NextTrackRequest(PeerConnection& c, QString& t) override { next_.NextTrackRequest(c, t); }
  void QualityRequest(PeerConnection& c, QString& t) override { next_.QualityRequest(c, t); }
  void CountVote(PeerConnection& c, const QString& option) override { next_.CountVote(c, option); }

 protected:
  ListenerHandlers& Next() { return next_; }

 private:
  ListenerHandlers& next_;
};

}  // namespace tw
