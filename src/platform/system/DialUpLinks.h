#pragma once

#include <QString>

namespace tw {

// Whether a dial-up connection is up: a ppp or wwan network link that is not down.
class DialUpLinks {
 public:
  static constexpr const char16_t* kSystemLinks = u"/sys/class/net";

  // linksFolder holds one folder per link with its "operstate" (tests give their own).
  static bool Active(const QString& linksFolder = QString::fromUtf16(kSystemLinks));
};

}  // namespace tw
