#include "stream/StreamFeeder.h"

#include <chrono>

namespace tw::test {

void StreamFeeder::Start(AsfStreamSink& sink, const AsfFileFraming& asf, double speed) {
  Stop(false);
  stop_ = false;
  sent_ = 0;
  sink_ = &sink;
  thread_ = std::thread([this, &asf, speed] {
    using Clock = std::chrono::steady_clock;
    const auto& packets = asf.packets();
    // The file's length in send time, so that a loop continues the clock instead of going back.
    const qint64 span = packets.back().sendTimeMs - packets.front().sendTimeMs +
                        (packets.size() > 1 ? packets[1].sendTimeMs - packets[0].sendTimeMs : 1);
    sink_->StartSession(asf.LiveHeader(), asf.packetSize(), asf.bitsPerSecond());
    const auto start = Clock::now();
    for (std::size_t i = 0; !stop_; ++i) {
      const auto& packet = packets[i % packets.size()];
      const qint64 sendTime =
          packet.sendTimeMs - packets.front().sendTimeMs + qint64(i / packets.size()) * span;
      const auto due = start + std::chrono::microseconds(qint64(double(sendTime) * 1000 / speed));
      while (!stop_ && Clock::now() < due) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      if (stop_) {
        break;
      }
      sink_->Packet(packet.bytes, sendTime);
      ++sent_;
    }
  });
}

void StreamFeeder::Stop(bool endSession) {
  stop_ = true;
  if (thread_.joinable()) {
    thread_.join();
    if (endSession) {
      sink_->EndSession();  // still the only thread calling the sink: the feeder has ended
    }
  }
}

}  // namespace tw::test
