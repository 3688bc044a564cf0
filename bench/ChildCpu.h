#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <atomic>

#include "CpuSeconds.h"
#include "platform/audio/AsfStreamSink.h"

// One child process to its end; its CPU seconds (user + system), or a negative number when it
// failed. The benchmarks that run the station's pipeline and its peer each as a child use it.
inline double ChildCpu(const QString& program, const QStringList& args) {
  const double before = CpuSeconds(RUSAGE_CHILDREN);
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.setStandardOutputFile(QProcess::nullDevice());
  p.start(program, args);
  if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    return -1;
  }
  return CpuSeconds(RUSAGE_CHILDREN) - before;
}

// The stream's end in a pipeline benchmark: counts the bytes and keeps none.
class CountingSink : public tw::AsfStreamSink {
 public:
  void StartSession(const QByteArray& header, int, int) override { bytes += header.size(); }
  void Packet(const QByteArray& packet, qint64) override { bytes += packet.size(); }
  void EndSession() override {}
  std::atomic<long long> bytes{0};
};
