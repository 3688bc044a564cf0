#pragma once

#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>

namespace tw::test {

// A private sound server with a null sink: its monitor is a capture device that records
// what is played into the sink. Started() is false where the server is not installed.
class PulseServer {
 public:
  PulseServer();
  ~PulseServer();
  bool Started() const { return started_; }

  // Plays a tone into the null sink, in real time.
  void Play(int hz, int seconds);

 private:
  QTemporaryDir dir_;
  QByteArray oldRuntime_;
  QProcess server_;
  QProcess player_;
  bool started_ = false;
};

}  // namespace tw::test
