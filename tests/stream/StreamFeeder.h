#pragma once

#include <atomic>
#include <thread>

#include "platform/audio/AsfStreamSink.h"
#include "stream/AsfFileFraming.h"

namespace tw::test {

// Plays the encoder's part from a test thread: one session of a recorded ASF file, its packets
// paced by their send times (speed 1 = real time, 20 = twenty times faster), the file looped
// until Stop().
//
// Thread contract: Start and Stop from the test's thread; the sink is called on the feeder's
// own thread only, as the audio engine would.
class StreamFeeder {
 public:
  ~StreamFeeder() { Stop(false); }

  void Start(AsfStreamSink& sink, const AsfFileFraming& asf, double speed);
  // Stops feeding; with endSession the sink gets EndSession last.
  void Stop(bool endSession);
  int PacketsSent() const { return sent_.load(); }

 private:
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> sent_{0};
  AsfStreamSink* sink_ = nullptr;
};

}  // namespace tw::test
