#pragma once

#include <QObject>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

class QSocketNotifier;

namespace tw {

// The one way other threads reach the thread this object lives on (the main thread): an
// eventfd that the Qt event loop watches. Two forms:
// - Wake() runs the handler given at construction. Wakes merge: the handler runs once for any
//   number of Wake() calls since it last ran, and sees all that the waking threads wrote
//   before their Wake().
// - Post(call) runs call there, each call once, in the order posted. Calls not run yet when
//   the object goes are dropped, as is the rest of a turn's calls when one of them destroys it.
// The eventfd orders both also for ThreadSanitizer, which cannot see the locks inside Qt's own
// queue of posted calls.
//
// Thread contract: Wake() and Post() from any thread, never blocking (Post takes a short
// mutex); construction, destruction and the handler and calls on the object's own thread. No
// Wake() or Post() may come once destruction has begun.
class MainThreadWake : public QObject {
  Q_OBJECT
 public:
  explicit MainThreadWake(std::function<void()> handler = {}, QObject* parent = nullptr);
  ~MainThreadWake() override;

  void Wake();
  void Post(std::function<void()> call);

 private:
  void Activated();

  int fd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  std::function<void()> handler_;
  std::mutex callsMutex_;
  std::deque<std::function<void()>> calls_;  // under callsMutex_
  std::atomic<bool> posted_{false};          // calls_ may hold calls
};

}  // namespace tw
