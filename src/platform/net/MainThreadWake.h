#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace tw {

// Wakes the thread this object lives on (the main thread) from any other thread and runs a
// handler there: an eventfd that the Qt event loop watches. Wakes merge: the handler runs once
// for any number of Wake() calls since it last ran, and sees all that the waking threads
// wrote before their Wake(). The eventfd orders that also for ThreadSanitizer, which cannot
// see the locks inside Qt's own queue of posted calls.
//
// Thread contract: Wake() from any thread, never blocking; construction, destruction and the
// handler on the object's own thread. No Wake() may come once destruction has begun.
class MainThreadWake : public QObject {
  Q_OBJECT
 public:
  explicit MainThreadWake(std::function<void()> handler, QObject* parent = nullptr);
  ~MainThreadWake() override;

  void Wake();

 private:
  void Activated();

  int fd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  std::function<void()> handler_;
};

}  // namespace tw
