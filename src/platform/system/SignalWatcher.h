#pragma once

#include <QObject>

class QSocketNotifier;

namespace tw {

// Turns SIGINT and SIGTERM into a Qt signal on the thread that created the watcher (the
// self-pipe pattern: the handler only writes a byte), so a headless station can run its
// close and destroy steps like a window that is closed; and SIGHUP, the daemons' "read your
// files again", into another. One watcher per process: a second
// one made while the first lives watches nothing. The destructor puts back the handlers that
// were there before.
class SignalWatcher : public QObject {
  Q_OBJECT
 public:
  explicit SignalWatcher(QObject* parent = nullptr);
  ~SignalWatcher() override;

 signals:
  void TerminationRequested(int signalNumber);
  void ReloadRequested();

 private:
  void OnReadable();
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace tw
