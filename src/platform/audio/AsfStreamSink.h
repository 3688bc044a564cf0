#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace tw {

// Where the Windows Media encoder delivers its ASF stream. The encoder knows nothing of its
// sink: the stream server fans the packets out to listeners, tests capture the bytes.
//
// Thread contract: every call comes from the audio engine thread, in order
// StartSession, Packet and Header..., EndSession (and possibly a new session after that). An
// implementation must never block the caller: it copies or queues and returns.
class AsfStreamSink {
 public:
  virtual ~AsfStreamSink() = default;

  // Once per encoder session, before any packet: the whole ASF Header Object followed by the
  // first 50 bytes of the Data Object (what a listener needs before the first packet). It is
  // fixed for the session. packetSize is the size of every data packet of the session;
  // bitsPerSecond the stream's bitrate.
  virtual void StartSession(const QByteArray& header, int packetSize, int bitsPerSecond) = 0;
  // One ASF data packet of exactly packetSize bytes; sendTimeMs is its send time in the ASF
  // payload clock, from the start of the session.
  virtual void Packet(const QByteArray& packet, qint64 sendTimeMs) = 0;
  // Within the session: the header that listeners who join from now on get, with other
  // attributes (the title on air) but of the session header's length, so a player that
  // fetched the old one before it plays still fits the new one. The packets are unchanged.
  virtual void Header(const QByteArray& header) { Q_UNUSED(header); }
  // The session ended (the broadcast stopped or failed).
  virtual void EndSession() = 0;
};

}  // namespace tw
