#pragma once

#include <QByteArray>

namespace tw {

// Cuts a byte stream of MPEG audio Layer III into whole frames: what comes in may end inside
// a frame, what goes out never does. Bytes that are not a frame header where one is due are
// skipped up to the next one. One thread uses it.
class Mp3FrameSplitter {
 public:
  // The length of the frame whose header starts at data (4 bytes at least), 0 when those
  // bytes are not a Layer III header.
  static int FrameLength(const unsigned char* data);

  // Appends bytes; returns the whole frames now complete (possibly none).
  QByteArray Push(const QByteArray& bytes);
  int Pending() const { return int(rest_.size()); }
  // How many frames the last Push returned.
  int LastCount() const { return lastCount_; }

 private:
  QByteArray rest_;
  int lastCount_ = 0;
};

}  // namespace tw
