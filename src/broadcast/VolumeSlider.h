#pragma once

#include "station/Observable.h"

namespace tw {

// A player's volume slider as the core holds it: the position the operator moves, and the
// range the player it drives gives it (-5000 .. 0 for a built-in player, 0 .. 100 for the
// embedded one).
struct VolumeSlider {
  Observable<int> Minimum{0};
  Observable<int> Maximum{100};
  Observable<int> Position{100};

  // Range first, so the position always lies in it.
  void Show(int minimum, int maximum, int position) {
    Minimum.Set(minimum);
    Maximum.Set(maximum);
    Position.Set(position);
  }
};

}  // namespace tw
