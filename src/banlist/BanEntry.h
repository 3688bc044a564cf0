#pragma once

#include <QString>

namespace tw {

// One row of the ban list; all three fields are text.
struct BanEntry {
  QString Address;  // compared as text with a connection's dotted decimal address
  QString Date;     // when the row was made or last re-dated, as the system writes it
  QString Reason;   // as typed, or "Не указана"

  bool operator==(const BanEntry&) const = default;
};

}  // namespace tw
