#pragma once

#include <QByteArray>
#include <QtGlobal>

#include "platform/Result.h"
#include "platform/audio/AsfStreamSink.h"

namespace tw {

// Cuts the byte stream of an ASF muxer writing to a non-seekable output into what a live
// stream needs: the Header Object with the 50-byte start of the Data Object (one session
// header), then the fixed-size data packets, each with its send time. What the muxer writes
// after its last packet (the index, the end mark) is not stream data and is dropped.
//
// Thread contract: one thread, the encoder's (the audio engine thread).
class AsfPacketSplitter {
 public:
  static constexpr int kDataObjectStart = 50;

  AsfPacketSplitter(AsfStreamSink& sink, int packetSize, int bitsPerSecond);

  // The next bytes of the muxer's output.
  Result Write(const char* data, qint64 size);
  // From now on the muxer writes its trailer: only whole data packets are still taken.
  void BeginTrailer() { trailer_ = true; }
  // Ends the session if one started.
  void Finish();

  bool HeaderSent() const { return started_; }

  // The send time (ms) stored in an ASF data packet; -1 when the packet cannot be parsed.
  static qint64 SendTimeMs(const QByteArray& packet);

 private:
  AsfStreamSink& sink_;
  int packetSize_;
  int bitsPerSecond_;
  QByteArray buffer_;
  bool started_ = false;
  bool trailer_ = false;
  bool dropping_ = false;
  bool finished_ = false;
};

}  // namespace tw
