#pragma once

#include <QString>
#include <QStringView>

namespace tw {

// One file-name pattern: "*" stands for any run of characters, "?" for any one character, every
// other character for itself (";" too), compared without regard to case. Matched against a
// name as a whole. Immutable, so one pattern may be read from several threads.
class WildcardPattern {
 public:
  explicit WildcardPattern(const QString& pattern);

  bool Matches(QStringView name) const;

 private:
  QString folded_;            // the pattern, case-folded
  bool plainSuffix_ = false;  // "*" then literal characters only: a suffix test suffices
};

}  // namespace tw
