// What the OSCAR client reads from a server: the bytes are cut into FLAP frames, and each
// frame goes through every reader the client may use on it (SNAC, log-in answer and key,
// incoming message, TLV lists).

#include <cstddef>
#include <cstdint>

#include "platform/net/OscarFlapReader.h"
#include "platform/net/OscarIcbm.h"
#include "platform/net/OscarLogin.h"
#include "platform/net/OscarReader.h"
#include "platform/net/OscarSnac.h"
#include "platform/net/OscarTlvList.h"

using namespace tw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  OscarFlapReader reader;
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  // Two pieces, as a socket may hand them over.
  reader.Append(bytes.first(bytes.size() / 2));
  OscarFlap frame;
  for (int piece = 0; piece < 2; ++piece) {
    while (reader.Next(frame) == OscarFlapReader::Status::Frame) {
      OscarLogin::ParseReply(frame.payload);
      OscarReader r(frame.payload);
      OscarTlvList::ReadToEnd(r);
      if (const std::optional<OscarSnac> snac = OscarSnac::Parse(frame.payload)) {
        OscarIcbm::ParseIncoming(snac->data);
        OscarLogin::ParseKey(snac->data);
        OscarLogin::ParseReply(snac->data);
      }
    }
    reader.Append(bytes.sliced(bytes.size() / 2));
  }
  return 0;
}
