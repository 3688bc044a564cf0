#include "platform/audio/NullPlayback.h"

#include <thread>

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// A writer that went quiet for longer than this (a pause) starts its clock afresh rather than
// rushing to catch up.
constexpr std::chrono::milliseconds kMaxLag{300};

}  // namespace

Result NullPlayback::Open(AudioFormat format) {
  if (!format.valid()) {
    return Result::Fail(u"Invalid playback format"_s);
  }
  format_ = format;
  start_ = Clock::now();
  written_ = 0;
  return Result::Ok();
}

void NullPlayback::Write(const float*, int count) {
  if (count <= 0 || !format_.valid()) {
    return;
  }
  const auto due = [this] {
    return start_ + std::chrono::duration_cast<Clock::duration>(
                        std::chrono::duration<double>(double(written_) / format_.sampleRate));
  };
  if (Clock::now() - due() > kMaxLag) {
    start_ = Clock::now();
    written_ = 0;
  }
  written_ += count;
  std::this_thread::sleep_until(due());
  Control().played.fetch_add(count);
}

}  // namespace tw
