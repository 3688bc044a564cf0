#pragma once

#include <QByteArray>
#include <QString>

namespace tw {

// The shape of the encoded stream a sink receives.
struct EncodedStreamFormat {
  int kbps = 0;
  int sampleRate = 0;
  int channels = 0;
};

// Where one encoding of the station's mix goes (MP3, AAC or Ogg Opus): the Icecast source,
// the radio port's listeners, tests. The encoder knows nothing of its sinks; several may be
// attached to one EncodedStream at a time (EncodedStream::Attach), each seeing the same bytes.
//
// What a sink sees, in this order: StartStream, then Headers, Frames and TrackTitle calls
// mixed, then EndStream; then possibly a new StartStream (the broadcast started again, or the
// encoder was idle for want of any consumer and began anew). A sink attached while a stream
// runs gets StartStream, the current headers and the current title before its first frames.
//   - Frames holds one or more whole units back to back (MPEG audio frames, ADTS frames, Ogg
//     pages), so every call begins on a boundary: a listener may join at any call. MP3 uses
//     the bit reservoir, so the first frame or two after a join may not decode fully
//     (decoders skip them, as they do for any radio stream).
//   - Headers: only for a format that begins each part of the stream with a head of its own
//     (Ogg Opus: a new logical stream at each track, its comment the title). The bytes are part
//     of the stream for whoever listens now, and a listener who joins later in this part needs
//     them before its first frames.
//   - TrackTitle "Artist - Title" (or the file's name when the tags say nothing) comes at each
//     track start, before the first frames encoded after the station learned of the track.
//
// Thread contract: every call comes from the encoder's own thread (never the audio engine's,
// never the main thread), one at a time. An implementation must not block: it copies or
// queues and returns. It must not call Attach or Detach of its own EncodedStream from inside a
// call (that would wait for itself).
class EncodedStreamSink {
 public:
  virtual ~EncodedStreamSink() = default;

  // Whether the sink wants the stream now (an Icecast source that is on, a radio port that
  // serves). The encoder runs only while at least one attached sink wants it, so a station
  // without consumers of a format spends nothing on it. Polled from the encoder's thread every
  // few tens of milliseconds; keep it a plain atomic read.
  virtual bool Wanted() const { return true; }
  virtual void StartStream(const EncodedStreamFormat& format) = 0;
  virtual void Headers(const QByteArray& head) { Frames(head); }
  virtual void Frames(const QByteArray& frames) = 0;
  virtual void TrackTitle(const QString& title) = 0;
  virtual void EndStream() = 0;
};

}  // namespace tw
