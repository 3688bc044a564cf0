/*
 * Finds the title block in effect at a chunk by searching the marks from the newest back.
 */
#include "stream/FeedSnapshot.h"

namespace tw {

const QByteArray& FeedSnapshot::TitleIn(const std::deque<TitleMark>& marks, quint64 seq,
                                        const QByteArray& none) {
  for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
    if (it->seq <= seq) {
      return it->block;
    }
  }
  return none;
}

}  // namespace tw
