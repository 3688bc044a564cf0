/*
 * Passes each list call straight to the AudioPlayList and keeps no copy, so the playlist's current
 * index stays the only one.
 */
#include "broadcast/PlaylistPlayerList.h"

#include "playlist/AudioPlayList.h"

namespace tw {

int PlaylistPlayerList::Count() const {
  return list_.Count();
}
QString PlaylistPlayerList::Path(int i) const {
  return list_.Path(i);
}
int PlaylistPlayerList::CurrentIndex() const {
  return list_.CurrentIndex();
}
void PlaylistPlayerList::SetCurrentIndex(int i) {
  list_.SetCurrentIndex(i);
}

}  // namespace tw
