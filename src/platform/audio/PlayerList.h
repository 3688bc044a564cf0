#pragma once

#include <QString>

namespace tw {

// The list of file paths the playlist source plays, in table order, with its current index:
// the one piece of state the main thread shares with the audio engine.
//
// Thread contract: every method may be called from any thread (the main thread edits the
// list, the engine thread reads it) and never blocks longer than a short lock.
class PlayerList {
 public:
  virtual ~PlayerList() = default;

  virtual int Count() const = 0;
  // The path at row i, "" when i is out of range.
  virtual QString Path(int i) const = 0;
  virtual int CurrentIndex() const = 0;
  virtual void SetCurrentIndex(int i) = 0;
};

}  // namespace tw
