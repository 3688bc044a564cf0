#pragma once

#include <QStringList>

#include "platform/Result.h"
#include "stream/StreamOutput.h"
#include "stream/StreamServer.h"

namespace tw {

// The stream output of the radio port: the MMSH stream server behind the interface the
// broadcast drives.
//
// Thread contract: as StreamOutput's. Start and the getters return at once; Stop waits for
// the server thread to close its clients (a few milliseconds); Sink() is the server itself,
// which the engine thread feeds without ever blocking, and Mp3Sink() its MP3 feed, which the
// MP3 encoder's thread feeds the same way.
class RadioPortOutput : public StreamOutput {
  Q_OBJECT
 public:
  explicit RadioPortOutput(QObject* parent = nullptr);

  Result Start(int port, int maxClients) override;
  void Stop() override { server_.Stop(); }
  AsfStreamSink& Sink() override { return server_; }
  Mp3StreamSink* Mp3Sink() override { return &server_.Mp3Sink(); }
  void PublishStatus(const StationStatus& status) override { server_.PublishStatus(status); }
  int ClientCount() const override { return server_.ClientCount(); }
  int Mp3ClientCount() const override { return server_.Mp3ClientCount(); }
  QStringList ClientAddresses() const override { return server_.ClientAddresses(); }

  // The port bound by the last Start (the one chosen by the system for port 0).
  int Port() const { return server_.Port(); }
  quint64 SlowListenersDropped() const { return server_.SlowListenersDropped(); }
  // See StreamServer::SetLiveGate.
  void SetLiveGate(LiveGate* gate) { server_.SetLiveGate(gate); }
  // See StreamServer::SetSecurePort, SetTlsContext and SecurePort.
  void SetSecurePort(quint16 port) { server_.SetSecurePort(port); }
  void SetTlsContext(std::shared_ptr<const TlsContext> context) {
    server_.SetTlsContext(std::move(context));
  }
  int SecurePort() const { return server_.SecurePort(); }
  const QString& SecurePortError() const { return server_.SecurePortError(); }
  // See StreamServer::SetConnectionsPerAddress.
  void SetConnectionsPerAddress(int perAddress, const QStringList& exemptAddresses) {
    server_.SetConnectionsPerAddress(perAddress, exemptAddresses);
  }

 signals:
  // Connections refused for a limit: a line for the report (see StreamServer::Refused).
  void Refused(const QString& line);

 private:
  StreamServer server_;
};

}  // namespace tw
