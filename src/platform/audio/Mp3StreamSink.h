#pragma once

#include <QByteArray>
#include <QString>

namespace tw {

// The shape of the MP3 stream a sink receives.
struct Mp3StreamFormat {
  int kbps = 0;
  int sampleRate = 0;
  int channels = 0;
};

// Where the station's MP3 encoding of the mix goes: the Icecast source, the radio port's MP3
// listeners, tests. The encoder knows nothing of its sinks; several may be attached to one
// Mp3Stream at a time (Mp3Stream::Attach), each seeing the same frames.
//
// What a sink sees, in this order: StartStream, then Frames and TrackTitle calls mixed, then
// EndStream; then possibly a new StartStream (the broadcast started again, or the encoder was
// idle for want of any consumer and began anew). A sink attached while a stream runs gets
// StartStream and the current title before its first frames.
//   - Frames holds one or more whole MPEG audio Layer III frames back to back, so every call
//     begins on a frame boundary: a listener may join at any call. The encoder uses the bit
//     reservoir, so the first frame or two after a join may not decode fully (decoders skip
//     them, as they do for any radio stream).
//   - TrackTitle "Artist - Title" (or the file's name when the tags say nothing) comes at each
//     track start, before the first frames encoded after the station learned of the track.
//
// Thread contract: every call comes from the MP3 encoder's own thread (never the audio
// engine's, never the main thread), one at a time. An implementation must not block: it
// copies or queues and returns. It must not call Attach or Detach of its own Mp3Stream from
// inside a call (that would wait for itself).
class Mp3StreamSink {
 public:
  virtual ~Mp3StreamSink() = default;

  // Whether the sink wants the stream now (an Icecast source that is on, a radio port that
  // serves). The encoder runs only while at least one attached sink wants it, so a station
  // without MP3 consumers spends nothing on MP3. Polled from the encoder's thread every few
  // tens of milliseconds; keep it a plain atomic read.
  virtual bool Wanted() const { return true; }
  virtual void StartStream(const Mp3StreamFormat& format) = 0;
  virtual void Frames(const QByteArray& frames) = 0;
  virtual void TrackTitle(const QString& title) = 0;
  virtual void EndStream() = 0;
};

}  // namespace tw
