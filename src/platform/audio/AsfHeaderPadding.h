#pragma once

#include <QByteArray>

namespace tw {

// Brings a live session's header (the ASF Header Object and the 50-byte start of the Data
// Object) to a given length with a Padding Object, the one object every reader skips. A
// listener's player may fetch the header twice (describe, then play) and fails when the
// second is longer, so every header of one session is made the same length.
class AsfHeaderPadding {
 public:
  // The smallest Padding Object: its GUID and size.
  static constexpr int kMinBytes = 24;

  // The header grown to `size` bytes, or empty when it is not one header with its Data
  // Object start, or is too long to take a Padding Object and still fit.
  static QByteArray Pad(const QByteArray& header, int size);
};

}  // namespace tw
