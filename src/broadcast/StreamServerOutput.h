#pragma once

#include "platform/audio/StreamOutput.h"
#include "platform/audio/StreamServer.h"

namespace tw {

// The stream output of the running station: the radio port's stream server behind the
// interface the broadcast drives. Main thread only (the sink is the engine thread's).
class StreamServerOutput : public StreamOutput {
  Q_OBJECT
 public:
  explicit StreamServerOutput(QObject* parent = nullptr);

  Result Start(int port, int maxClients) override;
  void Stop() override { server_.Stop(); }
  AsfStreamSink& Sink() override { return server_; }
  int ClientCount() const override { return server_.ClientCount(); }
  QStringList ClientAddresses() const override { return server_.ClientAddresses(); }

  // The port bound by the last Start (a port of 0 asks the system for one); 0 while stopped.
  int Port() const { return server_.Port(); }

 private:
  StreamServer server_;
};

}  // namespace tw
