#pragma once

#include <QStringList>
#include <mutex>

#include "platform/audio/PlayerList.h"

namespace tw {

// A player list kept behind a mutex, for the tests and benchmarks that feed the engine a fixed
// list: the model of what the playlist's own list must guarantee. Any thread may call any
// method.
class LockedPlayerList : public PlayerList {
 public:
  LockedPlayerList() = default;
  explicit LockedPlayerList(QStringList paths) : paths_(std::move(paths)) {}

  int Count() const override;
  QString Path(int i) const override;
  int CurrentIndex() const override;
  void SetCurrentIndex(int i) override;

  void SetPaths(const QStringList& paths);

 private:
  mutable std::mutex mutex_;
  QStringList paths_;
  int current_ = 0;
};

}  // namespace tw
