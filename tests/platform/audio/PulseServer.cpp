/*
 * Runs a pulseaudio process of the test's own and feeds it tones from ffmpeg. Server and clients
 * meet through XDG_RUNTIME_DIR, which is process-wide, so it must be set before either child
 * starts and before devices are listed.
 */
#include "platform/audio/PulseServer.h"

#include <QStandardPaths>

#include "platform/audio/PortAudioCapture.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw::test {

PulseServer::PulseServer() {
  if (QStandardPaths::findExecutable(u"pulseaudio"_s).isEmpty() || !dir_.isValid()) {
    return;
  }
  oldRuntime_ = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", dir_.path().toLocal8Bit());
  server_.setProcessChannelMode(QProcess::MergedChannels);
  // Kept in the foreground, so server_ is the server itself and terminate() reaches it; without
  // the idle limit it stays up between clients.
  server_.start(u"pulseaudio"_s, {u"--daemonize=no"_s, u"--exit-idle-time=-1"_s, u"-n"_s,
                                  u"--load=module-null-sink sink_name=null"_s,
                                  u"--load=module-native-protocol-unix"_s});
  // A running process is not enough: the capture device must show up too.
  started_ = server_.waitForStarted(5000) &&
             WaitUntil([] { return PortAudioCapture::CaptureDeviceCount() > 0; }, 10000);
}

PulseServer::~PulseServer() {
  if (player_.state() != QProcess::NotRunning) {
    player_.kill();
    player_.waitForFinished(2000);
  }
  if (server_.state() != QProcess::NotRunning) {
    server_.terminate();
    if (!server_.waitForFinished(3000)) {
      server_.kill();
      server_.waitForFinished(2000);
    }
  }
  if (!oldRuntime_.isNull()) {
    qputenv("XDG_RUNTIME_DIR", oldRuntime_);
  } else {
    qunsetenv("XDG_RUNTIME_DIR");
  }
}

// Returns once ffmpeg has started, so the tone may reach the sink later.
void PulseServer::Play(int hz, int seconds) {
  player_.start(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-re"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                              u"sine=frequency=%1:duration=%2"_s.arg(hz).arg(seconds), u"-f"_s,
                              u"pulse"_s, u"-device"_s, u"null"_s, u"tone"_s});
  player_.waitForStarted(5000);
}

}  // namespace tw::test
