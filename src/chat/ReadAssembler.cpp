/*
 * Joins the piece a full read cut off to the connection's next read, splits the result, and holds
 * back a last piece that may be unfinished.
 */
#include "chat/ReadAssembler.h"

namespace tw {

QList<QByteArray> ReadAssembler::Take(PeerConnection* connection, const QByteArray& read,
                                      WholeMessages::Port port, ChatDialect dialect) {
  QByteArray text = read;
  if (const auto it = waiting_.find(connection); it != waiting_.end()) {
    // Joined before the split, since Split drops whatever precedes the first tag, and a
    // continuation may hold none.
    text = it->second + read;
    waiting_.erase(it);
  }
  QList<QByteArray> messages = WholeMessages::Split(text, port, dialect);
  if (read.size() >= fullRead_ && !messages.isEmpty() && messages.last().size() < fullRead_) {
    waiting_.emplace(connection, messages.takeLast());
  }
  return messages;
}

std::unordered_map<PeerConnection*, QByteArray> ReadAssembler::Flush() {
  std::unordered_map<PeerConnection*, QByteArray> all;
  all.swap(waiting_);
  return all;
}

}  // namespace tw
