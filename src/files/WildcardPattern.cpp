#include "files/WildcardPattern.h"

namespace tw {
namespace {

// Characters are compared by their case folding (one code unit each; a surrogate pair is
// compared as its two halves, which matches it only by itself).
char16_t Fold(QChar c) {
  return c.toCaseFolded().unicode();
}

}  // namespace

WildcardPattern::WildcardPattern(const QString& pattern) : folded_(pattern.toCaseFolded()) {
  plainSuffix_ =
      folded_.startsWith(u'*') && folded_.indexOf(u'*', 1) < 0 && folded_.indexOf(u'?') < 0;
}

bool WildcardPattern::Matches(QStringView name) const {
  const qsizetype n = name.size();
  const qsizetype m = folded_.size();
  if (plainSuffix_) {
    // The common "*.mp3": the name's end, compared character by character.
    const qsizetype tail = m - 1;
    if (n < tail) {
      return false;
    }
    for (qsizetype i = 0; i < tail; ++i) {
      if (Fold(name[n - tail + i]) != folded_[1 + i].unicode()) {
        return false;
      }
    }
    return true;
  }
  // Greedy matching with one back-track point (the last "*"): linear in practice, never
  // worse than n * m, whatever the pattern.
  qsizetype p = 0;
  qsizetype s = 0;
  qsizetype star = -1;
  qsizetype resume = 0;
  while (s < n) {
    if (p < m && folded_[p] == u'*') {
      star = p++;
      resume = s;
    } else if (p < m && (folded_[p] == u'?' || folded_[p].unicode() == Fold(name[s]))) {
      ++p;
      ++s;
    } else if (star >= 0) {
      p = star + 1;
      s = ++resume;
    } else {
      return false;
    }
  }
  while (p < m && folded_[p] == u'*') {
    ++p;
  }
  return p == m;
}

}  // namespace tw
