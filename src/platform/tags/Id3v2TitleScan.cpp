#include "platform/tags/Id3v2TitleScan.h"

#include <QList>

namespace tw {
namespace {

constexpr qsizetype kHeaderSize = 10;
constexpr qsizetype kFrameHeaderSize = 10;

unsigned char At(QByteArrayView b, qsizetype i) {
  return static_cast<unsigned char>(b[i]);
}

// A 28-bit size in four bytes of seven bits; -1 when a byte has its top bit set.
qint64 SyncSafe(QByteArrayView b, qsizetype at) {
  qint64 size = 0;
  for (qsizetype i = 0; i < 4; ++i) {
    if (At(b, at + i) >= 0x80) {
      return -1;
    }
    size = (size << 7) | At(b, at + i);
  }
  return size;
}

qint64 BigEndian32(QByteArrayView b, qsizetype at) {
  return (qint64(At(b, at)) << 24) | (qint64(At(b, at + 1)) << 16) | (qint64(At(b, at + 2)) << 8) |
         qint64(At(b, at + 3));
}

bool ValidFrameId(QByteArrayView id) {
  for (const char c : id) {
    if ((c < 'A' || c > 'Z') && (c < '0' || c > '9')) {
      return false;
    }
  }
  return true;
}

// A text frame's values as TagLib splits and decodes them; false when TagLib's decoding of
// them cannot be matched here for sure.
bool TextValues(QByteArrayView data, QList<QString>& values) {
  values.clear();
  if (data.size() < 2) {
    return true;  // no values, as TagLib takes it
  }
  const unsigned char encoding = At(data, 0);
  if (encoding > 3) {
    return false;
  }
  const bool wide = encoding == 1 || encoding == 2;
  const qsizetype align = wide ? 2 : 1;
  // The trailing zeros go, then the text is split at each (aligned) terminator.
  qsizetype length = data.size() - 1;
  while (length > 0 && At(data, length) == 0) {
    --length;
  }
  while (length % align != 0) {
    ++length;
  }
  const QByteArrayView text = data.sliced(1, std::min(length, data.size() - 1));
  bool littleEndian = false;  // of the first value's byte order mark
  bool first = true;
  qsizetype start = 0;
  for (qsizetype i = 0; i <= text.size(); i += align) {
    const bool end = i + align > text.size();
    const bool terminator = !end && At(text, i) == 0 && (!wide || At(text, i + 1) == 0);
    if (!end && !terminator) {
      continue;
    }
    // The last piece runs to the end, a byte short of a whole character included.
    const QByteArrayView piece = text.sliced(start, (end ? text.size() : i) - start);
    start = i + align;
    if (piece.isEmpty()) {
      continue;
    }
    QString value;
    if (encoding == 0 || encoding == 3) {
      value.resize(piece.size());
      for (qsizetype k = 0; k < piece.size(); ++k) {
        // Beyond ASCII, UTF-8 is TagLib's to decode (and to mend).
        if (encoding == 3 && At(piece, k) >= 0x80) {
          return false;
        }
        value[k] = QChar(char16_t(At(piece, k)));
      }
    } else {
      qsizetype from = 0;
      bool little = false;
      if (encoding == 1) {
        const bool mark = piece.size() >= 2 && ((At(piece, 0) == 0xFF && At(piece, 1) == 0xFE) ||
                                                (At(piece, 0) == 0xFE && At(piece, 1) == 0xFF));
        if (mark) {
          little = At(piece, 0) == 0xFF;
          from = 2;
        } else if (first) {
          return false;  // TagLib drops such a value but keeps its place
        } else {
          little = littleEndian;  // a later value without a mark takes the first one's
        }
        if (first) {
          littleEndian = little;
        }
      }
      const qsizetype units = (piece.size() - from) / 2;
      value.resize(units);
      for (qsizetype k = 0; k < units; ++k) {
        const unsigned a = At(piece, from + 2 * k);
        const unsigned b = At(piece, from + 2 * k + 1);
        value[k] = QChar(char16_t(little ? (b << 8) | a : (a << 8) | b));
      }
    }
    first = false;
    values.append(std::move(value));
    if (end) {
      break;
    }
  }
  return true;
}

}  // namespace

qsizetype Id3v2TitleScan::TagSize(QByteArrayView head) {
  if (head.size() < kHeaderSize || !head.startsWith("ID3")) {
    return 0;
  }
  const qint64 size = SyncSafe(head, 6);
  if (size < 0) {
    return 0;
  }
  const bool footer = (At(head, 5) & 0x10) != 0;
  return qsizetype(kHeaderSize + size + (footer ? kHeaderSize : 0));
}

Id3v2TitleScan::Outcome Id3v2TitleScan::Scan(QByteArrayView bytes, Texts& out) {
  out = {};
  if (bytes.size() < kHeaderSize || !bytes.startsWith("ID3")) {
    return Outcome::kNoTag;
  }
  const int major = At(bytes, 3);
  const unsigned char flags = At(bytes, 5);
  const qint64 size = SyncSafe(bytes, 6);
  // Unsynchronisation (0x80) and an extended header (0x40) change how the frames read.
  if ((major != 3 && major != 4) || size < 0 || (flags & 0xC0) != 0) {
    return Outcome::kAskTagLib;
  }
  qsizetype body = qsizetype(size);
  if ((flags & 0x10) != 0 && body >= kHeaderSize) {
    body -= kHeaderSize;  // TagLib counts a footer inside the stated size
  }
  if (body <= kFrameHeaderSize) {
    return Outcome::kAskTagLib;
  }
  if (bytes.size() < kHeaderSize + body) {
    return Outcome::kNeedMore;
  }
  const QByteArrayView frames = bytes.sliced(kHeaderSize, body);
  out.majorVersion = major;
  bool haveTitle = false;
  bool haveArtist = false;
  QList<QString> values;
  qsizetype pos = 0;
  // TagLib's walk: it ends at padding, at a frame it cannot take, or when too little is left.
  while (pos < body - kFrameHeaderSize) {
    if (frames[pos] == 0) {
      break;
    }
    const QByteArrayView id = frames.sliced(pos, 4);
    const qint64 frameSize = major == 4 ? SyncSafe(frames, pos + 4) : BigEndian32(frames, pos + 4);
    // A format flag (compression, encryption, grouping, ...) changes how the frame reads;
    // a 2.4 size past one byte may be one of the unsafe sizes TagLib guesses at.
    if (frameSize < 0 || (major == 4 && frameSize > 127) || At(frames, pos + 9) != 0) {
      return Outcome::kAskTagLib;
    }
    if (!ValidFrameId(id) || frameSize == 0 || frameSize > body - pos) {
      break;
    }
    if (frameSize > body - pos - kFrameHeaderSize) {
      return Outcome::kAskTagLib;
    }
    const QByteArrayView data = frames.sliced(pos + kFrameHeaderSize, qsizetype(frameSize));
    const bool title = !haveTitle && id == "TIT2";
    const bool artist = !haveArtist && id == "TPE1";
    if (title || artist) {
      if (!TextValues(data, values)) {
        return Outcome::kAskTagLib;
      }
      if (title) {
        haveTitle = true;
        out.title = values.join(u' ');
      } else {
        haveArtist = true;
        out.leadArtist = values.isEmpty() ? QString() : values.front();
      }
    }
    pos += kFrameHeaderSize + qsizetype(frameSize);
  }
  return Outcome::kRead;
}

}  // namespace tw
