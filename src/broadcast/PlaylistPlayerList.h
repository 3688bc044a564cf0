#pragma once

#include "platform/audio/PlayerList.h"
#include "playlist/AudioPlayList.h"

namespace tw {

// The playlist's player list as the audio engine reads it.
//
// Thread contract: that of AudioPlayList (every call takes its mutex briefly, from any
// thread). The AudioPlayList must outlive this view.
class PlaylistPlayerList : public PlayerList {
 public:
  explicit PlaylistPlayerList(AudioPlayList& list) : list_(list) {}

  int Count() const override { return list_.Count(); }
  QString Path(int i) const override { return list_.Path(i); }
  int CurrentIndex() const override { return list_.CurrentIndex(); }
  void SetCurrentIndex(int i) override { list_.SetCurrentIndex(i); }

 private:
  AudioPlayList& list_;
};

}  // namespace tw
