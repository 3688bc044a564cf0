/*
 * Builds ID3v2 tags byte by byte and checks which of them Id3v2TitleScan reads itself, which it
 * leaves to TagLib and when it asks for more data. The helpers nest: Size32 writes sizes, Frame
 * wraps a text with its header, and Tag puts frames and padding behind the tag header. Each case
 * goes through the scan in memory, then to a file that TagReader reads with the title scope and
 * with the full scope. The two readings must agree whatever the scan's outcome was.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/tags/Id3v2TitleScan.h"
#include "platform/tags/TagReader.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

using Outcome = Id3v2TitleScan::Outcome;

// Writes the size with its highest byte first, filling from the last byte backwards. A sync-safe
// size uses seven bits a byte: 201 becomes 00 00 01 49, while the plain form is 00 00 00 C9. Below
// 128 both forms are the same.
QByteArray Size32(qint64 size, bool syncSafe) {
  QByteArray b(4, '\0');
  for (int i = 3; i >= 0; --i) {
    b[i] = char(syncSafe ? size & 0x7f : size & 0xff);
    size >>= syncSafe ? 7 : 8;
  }
  return b;
}

// The frame size is sync-safe only in version 2.4; a 2.3 frame uses all eight bits. The size
// counts the data without the ten header bytes, and formatFlags is the second of the two flag
// bytes.
QByteArray Frame(const char* id, const QByteArray& data, int major = 3, char formatFlags = 0) {
  return QByteArray(id) + Size32(data.size(), major == 4) + '\0' + formatFlags + data;
}

// The tag's own size is sync-safe in each version and covers frames and padding but not the
// ten-byte header.
QByteArray Tag(int major, const QByteArray& frames, int padding = 64, char flags = 0) {
  const QByteArray body = frames + QByteArray(padding, '\0');
  return "ID3" + QByteArray(1, char(major)) + '\0' + flags + Size32(body.size(), true) + body;
}

// Adds no byte order mark, so a case can put one in front or leave it out on purpose.
QByteArray Utf16Le(const QString& s) {
  QByteArray b;
  for (const QChar c : s) {
    b += char(c.unicode() & 0xff);
    b += char(c.unicode() >> 8);
  }
  return b;
}

QByteArray Utf16Be(const QString& s) {
  QByteArray b;
  for (const QChar c : s) {
    b += char(c.unicode() >> 8);
    b += char(c.unicode() & 0xff);
  }
  return b;
}

const QByteArray kLe = "\xFF\xFE";
const QByteArray kAudio(2000, '\x55');  // stands for the MPEG frames after the tag

struct Case {
  const char* what;
  QByteArray file;
  Outcome outcome;
};

// Where the scan reads a tag it must give TagLib's texts; everything else it leaves to TagLib.
// Either way the list's reader gives what a whole TagLib reading gives.
TEST(Id3v2TitleScan, ReadsThePlainTagsAsTagLibDoesAndLeavesTheRest) {
  // The encoding byte 0 that opens a Latin-1 text. It is built by length because a "\0" literal
  // would convert to an empty array.
  const QByteArray latin = QByteArray(1, '\0');
  const Case cases[] = {
      {"2.3, Latin-1, two artists by slash",
       Tag(3, Frame("TPE1", latin + "Lead/Second") + Frame("TIT2", latin + "Song")) + kAudio,
       Outcome::kRead},
      {"2.4, ASCII UTF-8, values by zeros, trailing zeros",
       Tag(4, Frame("TIT2",
                    "\x03"
                    "One" +
                        QByteArray(1, '\0') + "Two" + QByteArray(2, '\0'),
                    4) +
                  Frame("TPE1",
                        "\x03"
                        "A/B" +
                            QByteArray(1, '\0') + "C",
                        4)),
       Outcome::kRead},
      {"empty values between terminators",
       Tag(3, Frame("TIT2", latin + "A" + QByteArray(2, '\0') + "B")), Outcome::kRead},
      {"UTF-16 with a mark, a second value without",
       Tag(3, Frame("TIT2",
                    "\x01" + kLe + Utf16Le(u"Пе"_s) + QByteArray(2, '\0') + Utf16Le(u"сня"_s)) +
                  Frame("TPE1",
                        "\x01"
                        "\xFE\xFF" +
                            Utf16Be(u"Ёж"_s))),
       Outcome::kRead},
      {"UTF-16BE, and a Latin-1 letter Windows-1251 lacks",
       Tag(4, Frame("TIT2", "\x02" + Utf16Be(u"Тон"_s), 4) + Frame("TPE1", latin + "Caf\xE9", 4)),
       Outcome::kRead},
      {"the title past the first read, behind a large frame",
       Tag(3, Frame("PRIV", QByteArray(6000, 'x')) + Frame("TIT2", latin + "Far")), Outcome::kRead},
      {"the first of two titles", Tag(3, Frame("TIT2", latin + "1") + Frame("TIT2", latin + "2")),
       Outcome::kRead},
      {"a frame TagLib cannot take ends the walk",
       Tag(3, Frame("TPE1", latin + "Kept") + Frame("t!t2", latin + "x") +
                  Frame("TIT2", latin + "Lost")),
       Outcome::kRead},
      {"an empty frame ends the walk", Tag(3, Frame("TXXX", {}) + Frame("TIT2", latin + "Lost")),
       Outcome::kRead},
      {"no frames of the two", Tag(3, Frame("TALB", latin + "Album")), Outcome::kRead},
      {"no tag", kAudio, Outcome::kNoTag},
      {"unsynchronised", Tag(3, Frame("TIT2", latin + "U"), 64, char(0x80)), Outcome::kAskTagLib},
      {"an extended header", Tag(3, Frame("TIT2", latin + "E"), 64, char(0x40)),
       Outcome::kAskTagLib},
      {"a compressed frame", Tag(3, Frame("TIT2", latin + "C", 3, char(0x80))),
       Outcome::kAskTagLib},
      {"version 2.2", Tag(2, "TT2" + QByteArray("\x00\x00\x03", 3) + latin + "AB"),
       Outcome::kAskTagLib},
      {"UTF-8 beyond ASCII", Tag(4, Frame("TIT2", "\x03" + u"Ёлка"_s.toUtf8(), 4)),
       Outcome::kAskTagLib},
      {"UTF-16 without a mark", Tag(3, Frame("TIT2", "\x01" + Utf16Le(u"No"_s))),
       Outcome::kAskTagLib},
      {"a 2.4 frame longer than a byte's size",
       Tag(4, Frame("TIT2", latin + QByteArray(200, 'l'), 4)), Outcome::kAskTagLib},
      {"a tag longer than the file", Tag(3, Frame("TIT2", latin + "Cut")).left(30),
       Outcome::kNeedMore},
  };
  QTemporaryDir dir;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Id3v2TitleScan::Texts texts;
    // Only the outcome is checked here; the texts are compared through TagReader below. The last
    // case keeps 30 of its tag's 88 bytes, so even the whole file gives kNeedMore.
    EXPECT_EQ(Id3v2TitleScan::Scan(c.file, texts), c.outcome);
    // Given only its start, a tag asks for the whole of itself.
    if (c.file.size() > 4096 && c.outcome == Outcome::kRead) {
      // Of the cases only the one with the large PRIV frame is this long. Its tag is the whole
      // file: 10 bytes of header, 6010 and 14 of frames and 64 of padding make 6098, which TagSize
      // must find.
      EXPECT_EQ(Id3v2TitleScan::Scan(c.file.left(4096), texts), Outcome::kNeedMore);
      EXPECT_EQ(Id3v2TitleScan::TagSize(c.file), c.file.size());
    }

    const QString path = dir.filePath(u"%1.mp3"_s.arg(++n));
    test::WriteBytes(path, c.file);
    const Id3v2Frames listed = TagReader::ReadId3v2(path, Id3v2Scope::kTitle);
    const Id3v2Frames whole = TagReader::ReadId3v2(path, Id3v2Scope::kAll);
    EXPECT_EQ(listed.found, whole.found);
    EXPECT_EQ(listed.leadArtist, whole.leadArtist);
    EXPECT_EQ(listed.title, whole.title);
  }
}

}  // namespace
}  // namespace tw
