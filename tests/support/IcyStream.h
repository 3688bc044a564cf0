#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <vector>

namespace tw::test {

// An ICY stream taken apart as a player reads it: metaInt bytes of MP3, a length byte N, N * 16
// bytes of metadata, and so on. Anything that breaks that shape (a block not padded with zero
// bytes, a text that is not StreamTitle='...';) is noted in error, and the reading stops there.
struct IcyStream {
  struct Block {
    qint64 mp3Before = 0;  // MP3 bytes before this block
    QByteArray title;      // the StreamTitle value; empty for a "no change" block
  };
  QByteArray mp3;  // the MP3 bytes without the blocks
  std::vector<Block> blocks;
  QByteArray error;

  // A trailing incomplete block is left out.
  static IcyStream Parse(const QByteArray& body, int metaInt);
  // The titles of the blocks that carry one, in order.
  std::vector<QByteArray> Titles() const;
};

}  // namespace tw::test
