#include "stream/ClientWriter.h"

#include <algorithm>
#include <chrono>
#include <tuple>

#include "platform/net/SocketIo.h"
#include "stream/ListenerFeed.h"

namespace tw {

namespace {

using namespace std::chrono_literals;
using Status = SocketIo::Outcome::Status;

// The most one client gets per pass of the loop, and in how many pieces; then the next client
// is served. 64 KiB is a whole burst, so a new listener is usually done in one pass.
constexpr qint64 kMaxWriteBytesPerPass = 64 * 1024;
constexpr int kMaxIov = SocketIo::kMaxPieces;
// An MP3 listener that asked for titles gets at most this many writes per pass (one chunk's
// rest and its block each): a new listener's burst takes a few, the live stream one.
constexpr int kMaxIcyWritesPerPass = 32;
// After the last byte of a finished response, how long we wait for the client to close before
// closing ourselves (closing with its bytes unread would reset the connection and could cut
// the response short).
constexpr auto kLingerTimeout = 3s;

SocketIo::Outcome Receive(StreamClient& c, char* into, qint64 room) {
  return c.tls ? c.tls->Receive(into, room) : SocketIo::Receive(c.fd, into, room);
}

}  // namespace

bool ClientWriter::HasMoreToWrite(const StreamClient& c) const {
  const FeedSnapshot* feed = SnapshotOf(c);
  return c.preambleSent < c.preamble.size() || (feed && c.at.seq < feed->ring.EndSeq());
}

void ClientWriter::Flush(StreamClient& c) {
  if (c.dead || c.state != StreamClient::State::Sending || !c.writable) {
    return;
  }
  const FeedSnapshot* feed = SnapshotOf(c);
  if (c.icy && feed) {
    FlushIcy(c, *feed);
    return;
  }
  QByteArrayView pieces[kMaxIov];
  int count = 0;
  qint64 total = 0;
  if (c.preambleSent < c.preamble.size()) {
    pieces[count] = QByteArrayView(c.preamble).sliced(c.preambleSent);
    total += pieces[count].size();
    ++count;
  }
  if (feed) {
    const PacketRing& ring = feed->ring;
    qsizetype offset = c.at.written;
    retimer_.Begin();
    for (quint64 seq = c.at.seq;
         seq < ring.EndSeq() && count < kMaxIov && total < kMaxWriteBytesPerPass; ++seq) {
      const QByteArrayView view = c.feed->WriteView(c, ring.At(seq), retimer_);
      if (view.size() > offset) {
        pieces[count] = view.sliced(offset);
        total += pieces[count].size();
        ++count;
      }
      offset = 0;
    }
  }

  bool sawEnd = false;
  if (count > 0) {
    const qint64 sent = Send(c, std::span<const QByteArrayView>(pieces, std::size_t(count)));
    if (sent < 0) {
      return;
    }
    Advance(c, qsizetype(sent), sawEnd);
    if (sent < total) {
      c.writable = false;  // the kernel buffer is full: wait for the next readiness edge
      return;
    }
  } else {
    Advance(c, 0, sawEnd);  // steps over an end marker that bare ASF clients get nothing of
  }

  if (sawEnd || (c.feedIndex < 0 && c.preambleSent >= c.preamble.size())) {
    Linger(c);  // the response is complete
  } else {
    QueueIfMore(c);
  }
}

qint64 ClientWriter::Send(StreamClient& c, std::span<const QByteArrayView> pieces) {
  const SocketIo::Outcome out =
      c.tls ? c.tls->SendGathered(pieces) : SocketIo::SendGathered(c.fd, pieces);
  if (out.status == Status::WouldBlock) {
    c.writable = false;
    return -1;
  }
  if (!out.Moved()) {
    owner_.Close(c, "write error");
    return -1;
  }
  if (c.details) {
    c.details->AddSent(quint64(out.bytes));
  }
  return qint64(out.bytes);
}

void ClientWriter::QueueIfMore(StreamClient& c) {
  if (HasMoreToWrite(c) && !c.queued) {
    c.queued = true;
    ready_.push_back(&c);
  }
}

void ClientWriter::FlushIcy(StreamClient& c, const FeedSnapshot& feed) {
  // One chunk's rest per write, with the block that falls into it: the interleaver plans one
  // stretch of MP3 at a time.
  const PacketRing& ring = feed.ring;
  qint64 total = 0;
  for (int writes = 0; writes < kMaxIcyWritesPerPass && total < kMaxWriteBytesPerPass; ++writes) {
    QByteArrayView pieces[1 + std::tuple_size_v<decltype(IcyInterleaver::Plan::pieces)>];
    int count = 0;
    qsizetype preamble = 0;
    if (c.preambleSent < c.preamble.size()) {
      pieces[count++] = QByteArrayView(c.preamble).sliced(c.preambleSent);
      preamble = pieces[0].size();
    }
    IcyInterleaver::Plan plan;
    if (c.at.seq < ring.EndSeq()) {
      c.icy->SetTitle(feed.TitleAt(c.at.seq));
      plan = c.icy->Next(c.feed->View(c, ring.At(c.at.seq)).sliced(c.at.written));
      for (int i = 0; i < plan.count; ++i) {
        pieces[count++] = plan.pieces[std::size_t(i)];
      }
    }
    if (count == 0) {
      return;  // all written: the next chunk is offered at the next flush
    }
    const qint64 sent = Send(c, std::span<const QByteArrayView>(pieces, std::size_t(count)));
    if (sent < 0) {
      return;
    }
    const qsizetype fromPreamble = std::min<qsizetype>(qsizetype(sent), preamble);
    const qsizetype mp3 = c.icy->Sent(qsizetype(sent) - fromPreamble);
    bool sawEnd = false;  // the MP3 ring has no end marker
    Advance(c, fromPreamble + mp3, sawEnd);
    total += sent;
    if (sent < preamble + plan.Bytes()) {
      c.writable = false;  // the kernel buffer is full: wait for the next readiness edge
      return;
    }
  }
  QueueIfMore(c);
}

void ClientWriter::Advance(StreamClient& c, qsizetype written, bool& sawEnd) {
  const qsizetype fromPreamble = std::min(written, c.preamble.size() - c.preambleSent);
  c.preambleSent += fromPreamble;
  written -= fromPreamble;
  if (c.preambleSent >= c.preamble.size() && !c.preamble.isEmpty()) {
    c.preamble = QByteArray();
    c.preambleSent = 0;
  }
  const FeedSnapshot* feed = SnapshotOf(c);
  if (!feed) {
    return;
  }
  const PacketRing& ring = feed->ring;
  while (c.at.seq < ring.EndSeq()) {
    const PacketRing::Chunk& chunk = ring.At(c.at.seq);
    const qsizetype left = c.feed->View(c, chunk).size() - c.at.written;
    if (written < left) {
      c.at.written += written;
      return;
    }
    written -= left;
    c.at.written = 0;
    ++c.at.seq;
    if (chunk.end) {
      sawEnd = true;
      return;
    }
  }
}

void ClientWriter::Linger(StreamClient& c) {
  owner_.ReleaseListener(c);
  c.state = StreamClient::State::Lingering;
  c.feedIndex = -1;
  c.feed = nullptr;
  c.deadline = Clock::now() + kLingerTimeout;
  if (c.tls) {
    c.tls->ShutDownSending();
  } else {
    SocketIo::ShutDownSending(c.fd);
  }
  DiscardInput(c);  // the client may have closed already
}

void ClientWriter::DiscardInput(StreamClient& c) {
  char buffer[4096];
  // Bounded per event: a client that keeps sending gets a new edge with its next bytes.
  for (int i = 0; i < 16; ++i) {
    const SocketIo::Outcome got = Receive(c, buffer, sizeof buffer);
    if (got.Moved()) {
      continue;
    }
    if (got.status == Status::WouldBlock) {
      return;
    }
    owner_.Close(c, got.status == Status::PeerClosed ? "closed by the client" : "read error");
    return;
  }
}

void ClientWriter::ServeReady() {
  if (ready_.empty()) {
    return;
  }
  std::vector<StreamClient*> ready;
  ready.swap(ready_);
  for (StreamClient* c : ready) {
    c->queued = false;
    Flush(*c);
  }
}

void ClientWriter::ForgetDead() {
  std::erase_if(ready_, [](const StreamClient* c) { return c->dead; });
}

}  // namespace tw
