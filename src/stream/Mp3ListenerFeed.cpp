#include "stream/Mp3ListenerFeed.h"

#include <algorithm>

#include "stream/IcyMetadataBlock.h"
#include "stream/Mp3Feed.h"
#include "stream/Mp3FrameSync.h"
#include "stream/Mp3ResponseHead.h"

namespace tw {

namespace {

using namespace std::chrono_literals;

// The ring's lag cap until the encoder tells its bitrate: as for the highest one offered.
constexpr int kMaxBitsPerSecond = 320000;
// How long a listener waits for frames before it is let go: the encoder runs while the port
// serves, so this only ends a stream that never comes (an encoder that cannot start) or
// stopped.
constexpr auto kSilenceTimeout = 10s;

}  // namespace

Mp3ListenerFeed::Mp3ListenerFeed(Mp3Feed& sink) : sink_(sink) {
  ring_.Reset(LagCapFor(kMaxBitsPerSecond));
}

bool Mp3ListenerFeed::Drain(const Events& events) {
  Mp3Inbox::Item item;
  bool bytes = false;
  while (sink_.Inbox().Pop(item)) {
    switch (item.kind) {
      case Mp3Inbox::Item::Kind::Start:
        OnStart(item.kbps);
        break;
      case Mp3Inbox::Item::Kind::Frames:
        OnFrames(item.frames, events);
        bytes = true;
        break;
      case Mp3Inbox::Item::Kind::Title:
        OnTitle(item.title);
        break;
      case Mp3Inbox::Item::Kind::End:
        // The stream is over (its last listener left): one who comes now waits for the
        // encoder's next stream instead of hearing seconds of this one first.
        Seal();
        fresh_ = ring_.EndSeq();
        break;
    }
  }
  return bytes;
}

void Mp3ListenerFeed::OnStart(int kbps) {
  // A new stream of the encoder: its listeners stay (MP3 frames stand alone), but a listener
  // who joins from now on never hears the previous stream's last frames first.
  Seal();
  fresh_ = ring_.EndSeq();
  ring_.SetLagCap(
      LagCapFor(kbps > 0 && kbps <= kMaxBitsPerSecond / 1000 ? kbps * 1000 : kMaxBitsPerSecond));
}

void Mp3ListenerFeed::OnFrames(const QByteArray& frames, const Events& events) {
  if (frames.isEmpty()) {
    return;
  }
  if (ring_.EndSeq() == fresh_ && pending_.isEmpty() && events.offerNow) {
    // The stream's first frames: the listeners who waited for the encoder get them now, not
    // at the next offer.
    events.offerNow();
  }
  lastFrames_ = Clock::now();
  pending_.append(frames);
}

void Mp3ListenerFeed::OnTitle(const QString& title) {
  // The title belongs to the frames after it: the frames before go into a chunk of their own.
  Seal();
  QByteArray block = IcyMetadataBlock::ForTrack(QString(), title);
  if (!titles_.empty() && titles_.back().seq == ring_.EndSeq()) {
    titles_.back().block = std::move(block);
  } else {
    titles_.push_back({ring_.EndSeq(), std::move(block)});
  }
}

void Mp3ListenerFeed::Seal() {
  if (!pending_.isEmpty()) {
    ring_.Append(std::move(pending_));
    pending_ = QByteArray();
  }
}

void Mp3ListenerFeed::Trim() {
  ring_.Trim();
  TrimTitles();
}

void Mp3ListenerFeed::TrimTitles() {
  // The title in effect at the ring's oldest chunk is kept, and every later one.
  while (titles_.size() >= 2 && titles_[1].seq <= ring_.BaseSeq()) {
    titles_.pop_front();
  }
}

const QByteArray& Mp3ListenerFeed::TitleAt(quint64 seq) const {
  static const QByteArray kNoTitle = IcyMetadataBlock::ForTrack(QString(), QString());
  for (auto it = titles_.rbegin(); it != titles_.rend(); ++it) {
    if (it->seq <= seq) {
      return it->block;
    }
  }
  return kNoTitle;
}

PacketRing::Position Mp3ListenerFeed::Start() const {
  // The burst never reaches into an earlier stream of the encoder, and it begins on a frame
  // whose end is confirmed.
  for (quint64 seq = std::max(ring_.BurstStart(kBurstBytes), fresh_); seq < ring_.EndSeq(); ++seq) {
    const qsizetype at = Mp3FrameSync::FindBoundary(QByteArrayView(ring_.At(seq).bytes), 0);
    if (at >= 0) {
      return {seq, at};
    }
  }
  return {ring_.EndSeq(), 0};
}

bool Mp3ListenerFeed::Answer(StreamClient& c, const RadioPortRoute::Route& request,
                             const StationStatus& status) {
  c.preamble = Mp3ResponseHead::Build(status, request.icyMetadata);
  if (request.head) {
    return false;
  }
  Seal();  // the newest frames count for where the listener starts
  c.at = Start();
  if (request.icyMetadata) {
    c.icy = std::make_unique<IcyInterleaver>(Mp3ResponseHead::kMetaInt, TitleAt(c.at.seq));
  }
  c.deadline = Clock::now() + kSilenceTimeout;
  sink_.SetListeners(++listeners_);
  return true;
}

void Mp3ListenerFeed::ListenerLeft(StreamClient& c) {
  Q_UNUSED(c);
  sink_.SetListeners(--listeners_);
}

bool Mp3ListenerFeed::Starved(const StreamClient& c, Clock::time_point now) const {
  return now >= c.deadline && now - lastFrames_ >= kSilenceTimeout;
}

void Mp3ListenerFeed::EndRun() {
  listeners_ = 0;
  sink_.SetListeners(0);
  // The next run's listeners hear that run's encoder, not what is left of this one; the title
  // on air stays until the encoder tells another.
  Mp3Inbox::Item left;
  while (sink_.Inbox().Pop(left)) {
    if (left.kind == Mp3Inbox::Item::Kind::Title) {
      OnTitle(left.title);
    }
  }
  pending_.clear();
  ring_.Reset(ring_.LagCapBytes());
  fresh_ = ring_.EndSeq();
  TrimTitles();
}

}  // namespace tw
