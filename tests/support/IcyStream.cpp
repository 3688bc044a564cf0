/*
 * Walks a captured stream body once, moving audio runs into one buffer and turning each metadata
 * block into an entry tied to its audio position.
 */
#include "support/IcyStream.h"

#include <algorithm>

namespace tw::test {

IcyStream IcyStream::Parse(const QByteArray& body, int metaInt) {
  IcyStream s;
  qsizetype at = 0;
  while (at < body.size()) {
    const qsizetype run = std::min<qsizetype>(metaInt, body.size() - at);
    s.mp3.append(body.sliced(at, run));
    at += run;
    // A short run means the capture ended inside the audio; no length byte follows.
    if (run < metaInt || at >= body.size()) {
      break;
    }
    // Without quint8 a length byte above 127 could turn negative; 200 must give 3200.
    const qsizetype length = qsizetype(quint8(body[at])) * 16;
    if (at + 1 + length > body.size()) {
      break;
    }
    const QByteArray block = body.sliced(at + 1, length);
    at += 1 + length;
    Block b;
    b.mp3Before = s.mp3.size();
    if (length > 0) {
      const qsizetype end = block.indexOf('\0');
      const QByteArray text = end < 0 ? block : block.first(end);
      if (end >= 0 && block.sliced(end).count('\0') != block.size() - end) {
        s.error = "a block's padding is not all zero bytes";
        return s;
      }
      if (!text.startsWith("StreamTitle='") || !text.endsWith("';")) {
        s.error = QByteArray("a block holds ").append(text);
        return s;
      }
      // 13 is the prefix's length and 15 adds the closing quote and semicolon: StreamTitle='A -
      // B'; has 20 bytes, leaving 5.
      b.title = text.sliced(13, text.size() - 15);
    }
    s.blocks.push_back(b);
  }
  return s;
}

std::vector<QByteArray> IcyStream::Titles() const {
  std::vector<QByteArray> titles;
  for (const Block& b : blocks) {
    if (!b.title.isEmpty()) {
      titles.push_back(b.title);
    }
  }
  return titles;
}

}  // namespace tw::test
