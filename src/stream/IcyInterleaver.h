#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <array>

namespace tw {

// Puts ICY metadata blocks into one client's MP3 stream: after every metaInt bytes of MP3 a
// block (IcyMetadataBlock); the first block carries the title, later ones carry it again only
// when it changed since the block before, and a single zero byte otherwise.
//
// It never copies the stream: Next cuts the bytes the client is due into at most three views,
// [MP3 up to the block][the block][MP3 after it], ready for one writev; the MP3 views point
// into the caller's shared chunk. Sent then takes the count the socket accepted, which may end
// anywhere, inside the block too, and answers how much of it was MP3, so the caller moves the
// client's place in the ring by that.
//
// Thread contract: one per client, used only on the stream thread that writes to it.
class IcyInterleaver {
 public:
  struct Plan {
    std::array<QByteArrayView, 3> pieces;
    int count = 0;
    qsizetype Bytes() const;
  };

  // metaInt 0: a client that did not ask for titles; its bytes pass as they are.
  // titleBlock: the block of the track on air when the client joins.
  IcyInterleaver(int metaInt, QByteArray titleBlock);

  // At a track change: the block that announces the new track (shared by all clients).
  void SetTitle(const QByteArray& titleBlock);

  // The next write for the MP3 bytes mp3 (the client's unsent rest of its current chunk).
  // The views stay valid until Sent, as long as mp3's storage lives.
  Plan Next(QByteArrayView mp3);

  // bytes of the last plan reached the socket (at most its Bytes()); returns how many of
  // them were MP3.
  qsizetype Sent(qsizetype bytes);

 private:
  void PrepareBlock();

  int metaInt_;
  qsizetype untilBlock_;  // MP3 bytes to send before the next block
  QByteArray title_;      // the block of the track on air
  QByteArray lastTitle_;  // the title block last put on this client's stream
  bool titleSent_ = false;
  QByteArray block_;  // the block being sent, fixed once it is planned
  qsizetype blockSent_ = 0;
  bool blockReady_ = false;
};

}  // namespace tw
