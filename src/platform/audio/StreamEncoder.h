#pragma once

#include <QByteArray>
#include <QString>

#include "platform/Result.h"

namespace tw {

// One codec of the broadcast's live encodings (EncodedStream runs it on its thread): takes
// interleaved float samples and gives whole units of the stream (frames, pages), so whatever it
// hands out can start a listener. One thread uses it.
class StreamEncoder {
 public:
  virtual ~StreamEncoder() = default;

  // The sample rate the codec takes when asked for this one (Opus works at 48 kHz only).
  virtual int InputRate(int asked) const { return asked; }
  // kbps as the codec takes it; channels 1 or 2.
  virtual Result Open(int sampleRate, int channels, int kbps) = 0;
  // Samples in -1..1; appends the units now complete to out.
  virtual Result Encode(const float* interleaved, int frames, QByteArray& out) = 0;
  // The rest the codec holds, as the stream ends.
  virtual void Flush(QByteArray& out) = 0;
  // A track begins. A format that carries its titles inside the stream ends the part now
  // under way (its last units to out) and returns the head of the next part, whose comment
  // is the title; the others return nothing.
  virtual QByteArray BeginPart(const QString& title, QByteArray& out) {
    Q_UNUSED(title);
    Q_UNUSED(out);
    return QByteArray();
  }
  // Units the last Encode or Flush gave.
  int LastCount() const { return lastCount_; }

 protected:
  int lastCount_ = 0;
};

}  // namespace tw
