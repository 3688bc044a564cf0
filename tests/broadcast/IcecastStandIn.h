#pragma once

#include <atomic>
#include <thread>

namespace tw::test {

// A stand-in for an Icecast 2 server on loopback, for what a real one will not do: it takes
// every source connection (and reads its stream), and either answers each title request or
// takes it and never answers. Its own thread serves every connection; the counts may be read
// from any thread.
class IcecastStandIn {
 public:
  enum class Titles { Answered, NeverAnswered };

  explicit IcecastStandIn(Titles titles);
  ~IcecastStandIn();
  IcecastStandIn(const IcecastStandIn&) = delete;
  IcecastStandIn& operator=(const IcecastStandIn&) = delete;

  int Port() const { return port_; }
  int SourceConnections() const { return sources_.load(); }
  int TitleRequests() const { return titles_.load(); }
  long long StreamBytes() const { return streamBytes_.load(); }

 private:
  void Serve();

  Titles titleAnswers_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> sources_{0};
  std::atomic<int> titles_{0};
  std::atomic<long long> streamBytes_{0};
  std::thread thread_;
};

}  // namespace tw::test
