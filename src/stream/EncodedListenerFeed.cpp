#include "stream/EncodedListenerFeed.h"

#include <algorithm>

#include "stream/EncodedFeed.h"
#include "stream/IcyMetadataBlock.h"
#include "stream/Mp3FrameSync.h"
#include "stream/Mp3ResponseHead.h"
#include "stream/StreamOffers.h"

namespace tw {

namespace {

using namespace std::chrono_literals;

// The ring's lag cap until the encoder tells its bitrate: as for the highest one offered.
constexpr int kMaxBitsPerSecond = 320000;
// How long a listener waits for frames before it is let go: the encoder runs while the port
// serves, so this only ends a stream that never comes (an encoder that cannot start) or
// stopped.
constexpr auto kSilenceTimeout = 10s;

qsizetype Mp3Boundary(QByteArrayView chunk) {
  return Mp3FrameSync::FindBoundary(chunk, 0);
}

// The encoder hands out whole ADTS frames and Ogg pages, so a chunk begins on one.
qsizetype AdtsBoundary(QByteArrayView chunk) {
  return chunk.size() >= 2 && quint8(chunk[0]) == 0xFF && (quint8(chunk[1]) & 0xF6) == 0xF0 ? 0
                                                                                            : -1;
}

qsizetype OggBoundary(QByteArrayView chunk) {
  return chunk.startsWith("OggS") ? 0 : -1;
}

const QByteArray& NoTitle() {
  static const QByteArray kNoTitle = IcyMetadataBlock::ForTrack(QString(), QString());
  return kNoTitle;
}

}  // namespace

EncodedListenerFeed::Codec EncodedListenerFeed::CodecOf(StreamFormat format) {
  switch (format) {
    case StreamFormat::Aac:
      return {format, true, &AdtsBoundary};
    case StreamFormat::Opus:
      return {format, false, &OggBoundary};
    case StreamFormat::Mp3:
    case StreamFormat::Mp3Low:
      break;
  }
  return {format, true, &Mp3Boundary};
}

EncodedListenerFeed::EncodedListenerFeed(EncodedFeed& sink, StreamFormat format)
    : codec_(CodecOf(format)), sink_(sink) {
  ring_.Reset(LagCapFor(kMaxBitsPerSecond));
}

QString EncodedListenerFeed::FormatName() const {
  switch (codec_.format) {
    case StreamFormat::Mp3Low:
      return QStringLiteral("MP3 (низкий битрейт)");
    case StreamFormat::Aac:
      return QStringLiteral("AAC");
    case StreamFormat::Opus:
      return QStringLiteral("Opus");
    case StreamFormat::Mp3:
      break;
  }
  return QStringLiteral("MP3");
}

bool EncodedListenerFeed::Drain(const Events& events) {
  EncodedInbox::Item item;
  bool bytes = false;
  while (sink_.Inbox().Pop(item)) {
    switch (item.kind) {
      case EncodedInbox::Item::Kind::Start:
        OnStart(item.kbps);
        break;
      case EncodedInbox::Item::Kind::Frames:
        OnFrames(item.frames, events);
        bytes = true;
        break;
      case EncodedInbox::Item::Kind::Title:
        OnTitle(item.title);
        break;
      case EncodedInbox::Item::Kind::Head:
        OnHead(item.frames);
        bytes = true;
        break;
      case EncodedInbox::Item::Kind::End:
        // The stream is over (its last listener left): one who comes now waits for the
        // encoder's next stream instead of hearing seconds of this one first.
        Seal();
        fresh_ = ring_.EndSeq();
        break;
    }
  }
  return bytes;
}

void EncodedListenerFeed::OnStart(int kbps) {
  // A new stream of the encoder: its listeners stay (MP3 frames stand alone), but a listener
  // who joins from now on never hears the previous stream's last frames first.
  Seal();
  fresh_ = ring_.EndSeq();
  ring_.SetLagCap(
      LagCapFor(kbps > 0 && kbps <= kMaxBitsPerSecond / 1000 ? kbps * 1000 : kMaxBitsPerSecond));
}

void EncodedListenerFeed::OnFrames(const QByteArray& frames, const Events& events) {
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

void EncodedListenerFeed::OnTitle(const QString& title) {
  // The title belongs to the frames after it: the frames before go into a chunk of their own.
  Seal();
  QByteArray block = IcyMetadataBlock::ForTrack(QString(), title);
  if (!titles_.empty() && titles_.back().seq == ring_.EndSeq()) {
    titles_.back().block = std::move(block);
  } else {
    titles_.push_back({ring_.EndSeq(), std::move(block)});
  }
}

void EncodedListenerFeed::OnHead(const QByteArray& head) {
  // A part of its own from here: its head is a chunk of its own, which a listener who joins
  // later in the part gets first.
  Seal();
  heads_.push_back({ring_.EndSeq(), head});
  ring_.Append(QByteArray(head));
  lastFrames_ = Clock::now();
}

QByteArray EncodedListenerFeed::HeadFor(const PacketRing::Position& at) const {
  if (at.seq >= ring_.EndSeq()) {
    return QByteArray();  // waits for the encoder's next stream, which begins with its head
  }
  for (auto it = heads_.rbegin(); it != heads_.rend(); ++it) {
    if (it->seq <= at.seq) {
      // At the head's own chunk the listener gets it in the stream; a head of an earlier
      // stream of the encoder is no head of this one.
      return it->seq == at.seq || it->seq < fresh_ ? QByteArray() : it->block;
    }
  }
  return QByteArray();
}

void EncodedListenerFeed::Seal() {
  if (!pending_.isEmpty()) {
    ring_.Append(std::move(pending_));
    pending_ = QByteArray();
  }
}

void EncodedListenerFeed::Trim() {
  ring_.Trim();
  TrimTitles();
}

void EncodedListenerFeed::TrimTitles() {
  // The title and the head in effect at the ring's oldest chunk are kept, and every later one.
  for (std::deque<TitleMark>* marks : {&titles_, &heads_}) {
    while (marks->size() >= 2 && (*marks)[1].seq <= ring_.BaseSeq()) {
      marks->pop_front();
    }
  }
}

const QByteArray& EncodedListenerFeed::TitleAt(quint64 seq) const {
  return FeedSnapshot::TitleIn(titles_, seq, NoTitle());
}

std::shared_ptr<const FeedSnapshot> EncodedListenerFeed::Snapshot() {
  auto snapshot = std::make_shared<FeedSnapshot>();
  snapshot->ring = ring_;
  snapshot->titles = titles_;
  snapshot->noTitle = NoTitle();
  snapshot->starvesAt = lastFrames_ + kSilenceTimeout;
  snapshot->offered = offered_;
  return snapshot;
}

PacketRing::Position EncodedListenerFeed::Start() const {
  // The burst never reaches into an earlier stream of the encoder, and it begins on a frame
  // whose end is confirmed.
  for (quint64 seq = std::max(ring_.BurstStart(kBurstBytes), fresh_); seq < ring_.EndSeq(); ++seq) {
    const qsizetype at = codec_.boundary(QByteArrayView(ring_.At(seq).bytes));
    if (at >= 0) {
      return {seq, at};
    }
  }
  return {ring_.EndSeq(), 0};
}

bool EncodedListenerFeed::Answer(StreamClient& c, const RadioPortRoute::Route& request,
                                 const StationStatus& status) {
  const bool icy = request.icyMetadata && codec_.icyTitles;
  c.preamble = Mp3ResponseHead::Build(status, icy, StreamOffers::ContentType(codec_.format),
                                      status.OfferOf(codec_.format).kbps);
  if (request.head) {
    return false;
  }
  Seal();  // the newest frames count for where the listener starts
  c.at = Start();
  c.preamble += HeadFor(c.at);
  if (icy) {
    c.icy = std::make_unique<IcyInterleaver>(Mp3ResponseHead::kMetaInt, TitleAt(c.at.seq));
  }
  c.deadline = Clock::now() + kSilenceTimeout;
  sink_.SetListeners(++listeners_);
  return true;
}

void EncodedListenerFeed::ListenerLeft() {
  sink_.SetListeners(--listeners_);
}

void EncodedListenerFeed::EndRun() {
  listeners_ = 0;
  sink_.SetListeners(0);
  // The next run's listeners hear that run's encoder, not what is left of this one; the title
  // on air stays until the encoder tells another.
  EncodedInbox::Item left;
  while (sink_.Inbox().Pop(left)) {
    if (left.kind == EncodedInbox::Item::Kind::Title) {
      OnTitle(left.title);
    }
  }
  pending_.clear();
  ring_.Reset(ring_.LagCapBytes());
  fresh_ = ring_.EndSeq();
  heads_.clear();
  TrimTitles();
}

}  // namespace tw
