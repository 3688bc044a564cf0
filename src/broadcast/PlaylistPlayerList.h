#pragma once

#include "platform/audio/PlayerList.h"

namespace tw {

class AudioPlayList;

// The playlist's player list as the broadcast engine reads it. The playlist's list already
// keeps the engine's thread contract (every call under its own short lock); this only lends
// it the engine's interface.
class PlaylistPlayerList : public PlayerList {
 public:
  explicit PlaylistPlayerList(AudioPlayList& list) : list_(list) {}

  int Count() const override;
  QString Path(int i) const override;
  int CurrentIndex() const override;
  void SetCurrentIndex(int i) override;

 private:
  AudioPlayList& list_;
};

}  // namespace tw
