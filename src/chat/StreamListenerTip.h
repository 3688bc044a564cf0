#pragma once

#include <QString>

namespace tw {

struct ListenerDetails;

// The tool tip of a stream listener's line on the page "Радио": since when it listens, what
// it has been sent so far, the player it named and the format it takes. Any thread (reads the
// sent bytes as they are now).
class StreamListenerTip {
 public:
  static QString Text(const ListenerDetails& details);
  // "0 байт", "1 023 байт", "1,5 КБ", "12,3 МБ", "1,2 ГБ".
  static QString Bytes(quint64 bytes);
};

}  // namespace tw
