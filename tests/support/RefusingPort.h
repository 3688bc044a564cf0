#pragma once

namespace tw::test {

// A port that refuses every connection for as long as this object lives: a socket bound to it
// on every address and never listening. A server that was stopped leaves its port free for any
// other test's server bound to port 0 meanwhile, which then accepts and says nothing; this port
// stays a refusal.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  // 0 when no port could be held.
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace tw::test
