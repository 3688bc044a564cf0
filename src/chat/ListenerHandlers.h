#pragma once

#include <QString>

namespace tw {

class PeerConnection;

// The handlers of the messages that the listener servers dispatch but do not handle
// themselves: chat and private messages, requests, votes, the poll. Each receives the
// received text as it stands, its tag still at the front, and may take fields off it; the
// tests that follow see what it leaves. This base is the set of empty call sites: it handles
// nothing and refuses nothing. The chat relay, requests and polls override it.
class ListenerHandlers {
 public:
  virtual ~ListenerHandlers() = default;

  // Chat port, ARCP2 (only while ReceiveClientInfo is on). ChatMessage returns true when it
  // refused an empty message, which ends the dispatch of the text.
  virtual bool ChatMessage(PeerConnection&, QString&) { return false; }  // "#M"
  virtual void PrivateMessage(PeerConnection&, QString&) {}              // "#P"

  // Chat port, ARCP1.
  virtual bool ChatMessageArcp1(PeerConnection&, QString&) { return false; }  // "#M"
  virtual void PollVoteArcp1(PeerConnection&, QString&) {}                    // "#POLL"
  virtual void ClientConfig(PeerConnection&, QString&) {}                     // "#CFG"

  // Chat port, both dialects.
  virtual void Crash(PeerConnection&, QString&) {}             // "#CRASH"
  virtual void NextAdmin(PeerConnection&, QString&) {}         // "#NEXTADMIN"
  virtual void BackAdmin(PeerConnection&, QString&) {}         // "#BACKADMIN"
  virtual void PlayRow(PeerConnection&, QString&) {}           // "#GET"
  virtual void TrackVote(PeerConnection&, QString&) {}         // "#VOTE"
  virtual void OperatorMessage(PeerConnection&, QString&) {}   // "#FDJ"
  virtual void NextTrackRequest(PeerConnection&, QString&) {}  // "#NEXT"
  virtual void QualityRequest(PeerConnection&, QString&) {}    // "#RQQL"

  // Service port: "#0PLL" with its option number (the text of the first field).
  virtual void CountVote(PeerConnection&, const QString& /*option*/) {}
};

}  // namespace tw
