/*
 * Turns each encoder call into one tagged item on a single queue, so the draining thread meets
 * titles, heads and frames in call order.
 */
#include "stream/EncodedFeed.h"

namespace tw {

using Item = EncodedInbox::Item;

EncodedFeed::EncodedFeed(int capacity, EpollLoop& wake, bool onDemand)
    : inbox_(capacity, wake), onDemand_(onDemand) {}

void EncodedFeed::Push(Item item) {
  // The acquire load pairs with the release store in SetAccepting: seeing true here also shows
  // what that thread wrote before it.
  if (accepting_.load(std::memory_order_acquire)) {
    inbox_.Push(std::move(item));
  }
}

void EncodedFeed::StartStream(const EncodedStreamFormat& format) {
  Item item;
  item.kind = Item::Kind::Start;
  item.kbps = format.kbps;
  Push(std::move(item));
}

void EncodedFeed::Headers(const QByteArray& head) {
  Item item;
  item.kind = Item::Kind::Head;
  // Head bytes share the frames field; only the kind sends them to OnHead.
  item.frames = head;
  Push(std::move(item));
}

void EncodedFeed::Frames(const QByteArray& frames) {
  Item item;
  item.kind = Item::Kind::Frames;
  item.frames = frames;
  Push(std::move(item));
}

void EncodedFeed::TrackTitle(const QString& title) {
  Item item;
  item.kind = Item::Kind::Title;
  item.title = title;
  Push(std::move(item));
}

void EncodedFeed::EndStream() {
  Item item;
  item.kind = Item::Kind::End;
  Push(std::move(item));
}

}  // namespace tw
