/*
 * Turns the encoder session queued in inbox_ into chunks in ring_, from which the listeners are
 * served. Drain applies the items in queue order: a start sets the header and empties the ring,
 * packets are appended, and an end adds a closing marker. Answer gives a new client its header and
 * its place in the ring, and View and WriteView then shape each chunk for that client. The ring
 * keeps only the MMSH form, and bare ASF clients get the same bytes less the prefix.
 */
#include "stream/AsfListenerFeed.h"

#include "stream/MmshFraming.h"
#include "stream/StreamServerInbox.h"
#include "stream/StreamServerWorker.h"

namespace tw {

// The result is true once a packet or an end was taken, even a packet that OnPacket dropped. Start
// and header items alone leave it false.
bool AsfListenerFeed::Drain(const Events& events) {
  StreamServerInbox::Item item;
  bool bytes = false;
  while (inbox_.Pop(item)) {
    switch (item.kind) {
      case StreamServerInbox::Item::Kind::Start:
        OnSessionStart(item.bytes, item.packetSize, item.bitsPerSecond, events);
        break;
      case StreamServerInbox::Item::Kind::Packet:
        OnPacket(item.bytes);
        bytes = true;
        break;
      case StreamServerInbox::Item::Kind::Header:
        OnHeader(item.bytes);
        break;
      case StreamServerInbox::Item::Kind::End:
        OnSessionEnd();
        bytes = true;
        break;
    }
  }
  return bytes;
}

void AsfListenerFeed::OnSessionStart(const QByteArray& header, int packetSize, int bitsPerSecond,
                                     const Events& events) {
  // A start without an end before it closes the old session first. Its end marker is in the ring
  // before newSession is called, and the ring is emptied only after that call.
  if (sessionOpen_) {
    OnSessionEnd();
  }
  // Clients still finishing the previous session would now read another session's packets.
  if (events.newSession) {
    events.newSession();
  }
  ring_.Reset(0);
  nextLocationId_ = 0;
  // Header and packets each travel as the payload of one MMSH chunk, so neither may exceed its
  // limit. 30 bytes is the fixed part of an ASF Header Object.
  if (header.size() < 30 || header.size() > MmshFraming::kMaxPayloadBytes || packetSize <= 0 ||
      packetSize > MmshFraming::kMaxPayloadBytes) {
    qCWarning(lcStreamServer) << "session refused: header of" << header.size()
                              << "bytes, packet size" << packetSize;
    sessionOpen_ = false;
    if (events.failed) {
      events.failed();
    }
    return;
  }
  sessionOpen_ = true;
  header_ = header;
  headerChunk_ = MmshFraming::HeaderChunk(header);
  packetSize_ = packetSize;
  ring_.Reset(LagCapFor(bitsPerSecond));
  qCDebug(lcStreamServer) << "session: header" << header.size() << "bytes, packets of" << packetSize
                          << "bytes," << bitsPerSecond << "bit/s";
}

void AsfListenerFeed::OnPacket(const QByteArray& packet) {
  if (!sessionOpen_) {
    return;  // no header to go with it: no listener could use it
  }
  if (packet.size() > packetSize_) {
    qCWarning(lcStreamServer) << "packet of" << packet.size() << "bytes dropped, the session's"
                              << "packet size is" << packetSize_;
    return;
  }
  QByteArray fixed = packet;
  if (fixed.size() < packetSize_) {
    // Bare ASF readers step by the fixed packet size; MMSH players pad short payloads the same
    // way themselves.
    fixed.append(packetSize_ - fixed.size(), '\0');
  }
  // The number is taken only here, so a dropped packet leaves no gap in the location ids.
  ring_.Append(MmshFraming::DataChunk(fixed, nextLocationId_++));
}

void AsfListenerFeed::OnHeader(const QByteArray& header) {
  // Only a header of the session's length: a player that has described the stream with the
  // old one and plays now cannot take a longer one.
  if (!sessionOpen_ || header.size() != header_.size()) {
    qCWarning(lcStreamServer) << "header of" << header.size() << "bytes ignored, the session's"
                              << "is" << header_.size();
    return;
  }
  // Both forms change together, as MMSH players are sent headerChunk_ and bare ASF clients
  // header_. Preambles already built keep the old header.
  header_ = header;
  headerChunk_ = MmshFraming::HeaderChunk(header);
}

void AsfListenerFeed::OnSessionEnd() {
  // A second end, or an end after a refused start, adds no further marker.
  if (!sessionOpen_) {
    return;
  }
  sessionOpen_ = false;
  ring_.Append(MmshFraming::EndChunk(), true);
}

bool AsfListenerFeed::IsListenerRequest(const RadioPortRoute::Route& request) const {
  return !request.head && (request.windows == MmshRequest::Kind::Play ||
                           request.windows == MmshRequest::Kind::PlainAsf);
}

// Returns true only for a client that goes on to read the ring. Describe and HEAD requests are
// complete with the preamble.
bool AsfListenerFeed::Answer(StreamClient& c, const RadioPortRoute::Route& request,
                             const StationStatus& status) {
  Q_UNUSED(status);
  if (request.windows == MmshRequest::Kind::Describe) {
    // The response is given the header chunk's size for HEAD too, though the chunk itself is then
    // left out.
    c.preamble = MmshFraming::DescribeResponse(int(headerChunk_.size()), quint32(c.id)) +
                 (request.head ? QByteArray() : headerChunk_);
    return false;
  }
  const bool play = request.windows == MmshRequest::Kind::Play;
  if (request.head) {
    c.preamble = play ? MmshFraming::PlayResponse(quint32(c.id)) : MmshFraming::PlainAsfResponse();
    return false;
  }
  // The header goes out ahead of any packet, so a listener who joins in the middle of a session
  // can still decode what follows.
  c.preamble = play ? MmshFraming::PlayResponse(quint32(c.id)) + headerChunk_
                    : MmshFraming::PlainAsfResponse() + header_;
  c.at = {ring_.BurstStart(kBurstBytes), 0};
  return true;
}

// The view borrows the chunk's bytes without copying, so it must not outlive them.
QByteArrayView AsfListenerFeed::View(const StreamClient& c, const PacketRing::Chunk& chunk) const {
  if (c.kind != MmshRequest::Kind::PlainAsf) {
    return QByteArrayView(chunk.bytes);
  }
  // Bare ASF clients get a $D chunk's packet without its MMSH prefix and nothing of the end
  // marker.
  if (chunk.end) {
    return {};
  }
  return QByteArrayView(chunk.bytes).sliced(MmshFraming::kPrefixBytes);
}

QByteArrayView AsfListenerFeed::WriteView(StreamClient& c, const PacketRing::Chunk& chunk,
                                          AsfRetimer& retimer) const {
  const QByteArrayView view = View(c, chunk);
  // The end marker carries no ASF packet to retime. For a bare ASF client its view is empty
  // already.
  if (chunk.end) {
    return view;
  }
  // The second argument is where the ASF packet begins in the view: 0 for bare ASF, as View has
  // cut the prefix off, else just past the prefix.
  return retimer.View(view, c.kind == MmshRequest::Kind::PlainAsf ? 0 : MmshFraming::kPrefixBytes,
                      c.clockBase);
}

}  // namespace tw
