#pragma once

#include <QString>

namespace tw {

// One answer of the poll: its text and its vote count (shown as decimal text, may be negative).
struct PollOption {
  QString Text;
  int Votes = 0;

  bool operator==(const PollOption&) const = default;
};

}  // namespace tw
