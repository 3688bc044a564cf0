#pragma once

#include <QStringList>
#include <memory>
#include <vector>

#include "platform/Result.h"
#include "platform/audio/AsfStreamSink.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/StreamAttributes.h"
#include "platform/audio/WmaFormatTable.h"

namespace tw {

// Windows Media Audio (FFmpeg's wmav2) in ASF, written through a custom I/O callback into an
// AsfStreamSink: the session header at Open, then each data packet as the muxer completes
// it, and a header of the same length with another title for the listeners who join later.
// The encoder knows nothing else of its sink.
//
// Failures carry the stream output's texts: "Failed to init codec" when the codec or the
// muxer cannot be set up, "Windows Media output error." when encoding or writing fails.
//
// Thread contract: one thread, the audio engine's (or a tool's); nothing here blocks except
// for the work of encoding. InstalledCodecs may be called from any thread.
class WmaEncoder {
 public:
  // Bytes of every data packet: FFmpeg's default for ASF, about 0.2 s at 128 kbit/s.
  static constexpr int kPacketSize = 3200;
  // Characters kept of each attribute. The muxer writes each one twice in UTF-16 and a
  // listener's client takes a header of at most 65,527 bytes, so seven attributes of 1000
  // characters (28 kB) leave ample room.
  static constexpr int kMaxAttributeLength = 1000;
  static constexpr const char16_t* kInitFailed = u"Failed to init codec";
  static constexpr const char16_t* kOutputError = u"Windows Media output error.";

  WmaEncoder();
  ~WmaEncoder();
  WmaEncoder(const WmaEncoder&) = delete;
  WmaEncoder& operator=(const WmaEncoder&) = delete;

  // Sets up codec and muxer for interleaved float input of `format` and writes the session
  // header to the sink. The sink must outlive the encoder's session.
  Result Open(AudioFormat format, const WmaFormat& chosen, const StreamAttributes& attributes,
              AsfStreamSink& sink);
  // From now on the header that listeners who join get carries `track` as its Track
  // attribute (the title on air); the packets and the header's length stay the session's.
  // Fails only when no header can be made, and the header is then left as it was.
  Result Retitle(const QString& track);
  // Encodes `frames` frames of the opened format.
  Result Write(const float* interleaved, int frames);
  // Encodes what is buffered, writes the last packets and ends the session.
  Result Finish();

  // The audio codecs our encoder can write, by their names, for "Установленные кодеки".
  static QStringList InstalledCodecs();

 private:
  Result EncodeFrame(bool flush);
  Result Drain();
  static int WriteCallback(void* self, uint8_t* data, int size);

  class PaddedSink;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tw
