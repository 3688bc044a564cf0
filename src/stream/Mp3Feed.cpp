/*
 * Turns the encoder's calls into tagged items in one inbox, so the consumer pops them in call
 * order. All four calls pass through Push, which checks whether the server is accepting.
 */
#include "stream/Mp3Feed.h"

namespace tw {

using Item = Mp3Inbox::Item;

Mp3Feed::Mp3Feed(int capacity, EpollLoop& wake) : inbox_(capacity, wake) {}

void Mp3Feed::Push(Item item) {
  // Items refused here never reach the inbox, so Dropped does not count them.
  if (accepting_.load(std::memory_order_acquire)) {
    inbox_.Push(std::move(item));
  }
}

void Mp3Feed::StartStream(const Mp3StreamFormat& format) {
  Item item;
  item.kind = Item::Kind::Start;
  item.kbps = format.kbps;
  Push(std::move(item));
}

void Mp3Feed::Frames(const QByteArray& frames) {
  Item item;
  item.kind = Item::Kind::Frames;
  item.frames = frames;
  Push(std::move(item));
}

void Mp3Feed::TrackTitle(const QString& title) {
  Item item;
  item.kind = Item::Kind::Title;
  item.title = title;
  Push(std::move(item));
}

void Mp3Feed::EndStream() {
  Item item;
  item.kind = Item::Kind::End;
  Push(std::move(item));
}

}  // namespace tw
