/*
 * Takes an Ogg stream apart page by page, joins the segments into packets and reads the titles out
 * of the Opus comment headers. It expects a single logical stream, since pages are not told apart
 * by serial number.
 */
#include "support/OggTitles.h"

#include <algorithm>

namespace tw::test {

OggTitles OggTitles::Parse(const QByteArray& ogg) {
  OggTitles out;
  qsizetype at = 0;
  QByteArray packet;
  while (at + 27 <= ogg.size()) {
    if (!ogg.sliced(at).startsWith("OggS")) {
      out.pagesWhole = false;
      break;
    }
    const int segments = quint8(ogg[at + 26]);
    if (at + 27 + segments > ogg.size()) {
      // A page cut off at the end just stops the reading; pagesWhole stays true.
      break;
    }
    qsizetype body = at + 27 + segments;
    for (int i = 0; i < segments; ++i) {
      const int lacing = quint8(ogg[at + 27 + i]);
      if (body + lacing > ogg.size()) {
        return out;
      }
      packet.append(ogg.sliced(body, lacing));
      body += lacing;
      // A segment of 255 bytes means the packet goes on, even into the next page: 600 bytes are
      // laced as 255, 255, 90, and 510 as 255, 255, 0.
      if (lacing < 255) {
        out.Packet(packet);
        packet.clear();
      }
    }
    at = body;
  }
  return out;
}

std::vector<QByteArray> OggTitles::Distinct() const {
  std::vector<QByteArray> out;
  for (const QByteArray& t : titles) {
    // Only neighbours are compared: A, A, B, A gives A, B, A.
    if (out.empty() || out.back() != t) {
      out.push_back(t);
    }
  }
  return out;
}

void OggTitles::Packet(const QByteArray& p) {
  if (p.startsWith("OpusHead")) {
    ++heads;
  } else if (p.startsWith("OpusTags") && p.size() >= 16) {
    const auto le32 = [&](qsizetype i) {
      return quint32(quint8(p[i])) | quint32(quint8(p[i + 1])) << 8 |
             quint32(quint8(p[i + 2])) << 16 | quint32(quint8(p[i + 3])) << 24;
    };
    qsizetype i = 8 + 4 + qsizetype(le32(8));
    const quint32 count = le32(i);
    i += 4;
    QByteArray title;
    for (quint32 c = 0; c < count && i + 4 <= p.size(); ++c) {
      const qsizetype length = qsizetype(le32(i));
      const QByteArray comment = p.sliced(i + 4, std::min(length, p.size() - i - 4));
      if (comment.startsWith("TITLE=")) {
        // If a header has several TITLE comments, the last one wins.
        title = comment.sliced(6);
      }
      i += 4 + length;
    }
    titles.push_back(title);
  }
}

}  // namespace tw::test
