/*
 * Checks reading and writing of MP3 tags against files that Mp3Maker produces, plus a few built by
 * hand where exact bytes matter. Reading is tried through TagReader::Read, which also gives
 * duration and bitrate, and through ReadId3v2, which gives the ID3v2 frames alone. Writing is
 * checked by reading the file back, or for the ID3v1 copy by looking at the file's last 128 bytes.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/tags/TagReader.h"
#include "platform/tags/TagWriter.h"
#include "platform/text/Cp1251.h"
#include "support/Mp3Maker.h"
#include "support/TestSupport.h"

namespace tw {
namespace {

using test::Mp3Maker;
using test::Mp3Tags;

// GoogleTest builds a new fixture for each test, so each gets its own empty directory and file
// names may repeat.
class TagsTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString Path(const QString& name) const { return dir.path() + u'/' + name; }
  // Uses EXPECT because ASSERT needs a function returning void; after a failure the path is still
  // returned and the test goes on.
  QString Mp3(const QString& name, const Mp3Tags& tags) {
    EXPECT_TRUE(Mp3Maker::Make(Path(name), tags));
    return Path(name);
  }
};

// An ID3v2.4 tag whose lead-artist frame holds two values separated by a zero character, as
// that version prescribes (ffmpeg writes only one value per frame).
QByteArray Id3v24TwoArtists() {
  // Lengths are given because the text holds a zero that would end a C string. Encoding byte,
  // "First", zero and "Second" make 1 + 5 + 1 + 6 = 13 bytes.
  const QByteArray text = QByteArray("\x03", 1) + "First" + QByteArray(1, '\0') + "Second";
  QByteArray frame = "TPE1";
  const auto size = static_cast<char>(text.size());  // below 128: one synchsafe byte
  frame += QByteArray("\0\0\0", 3) + size + QByteArray("\0\0", 2) + text;
  QByteArray tag = QByteArray("ID3\x04\x00\x00", 6);
  // The frame is 10 + 13 = 23 bytes, so the tag's size also fits in one sync-safe byte.
  tag += QByteArray("\0\0\0", 3) + static_cast<char>(frame.size()) + frame;
  return tag;
}

TEST_F(TagsTest, LeadArtistIsTheFirstValueOfTheFrameByTheRuleOfItsVersion) {
  const QString v23 =
      Mp3(QStringLiteral("v23.mp3"), {QStringLiteral("T"), QStringLiteral("AC/DC"), 3,
                                      QStringLiteral("Альбом"), QStringLiteral("1979")});
  const Id3v2Frames frames = TagReader::ReadId3v2(v23);
  EXPECT_TRUE(frames.found);
  EXPECT_EQ(frames.leadArtist, QStringLiteral("AC"));
  EXPECT_EQ(frames.title, QStringLiteral("T"));
  EXPECT_EQ(frames.album, QStringLiteral("Альбом"));
  EXPECT_EQ(frames.year, 1979);

  // In a 2.4 tag "/" is part of the name.
  const QString v24 =
      Mp3(QStringLiteral("v24.mp3"), {QStringLiteral("T"), QStringLiteral("AC/DC"), 4});
  EXPECT_EQ(TagReader::ReadId3v2(v24).leadArtist, QStringLiteral("AC/DC"));

  const QString zero = Path(QStringLiteral("zero.mp3"));
  // The end of a generated MP3 supplies the bytes that follow the handmade tag.
  test::WriteBytes(zero, Id3v24TwoArtists() + test::ReadBytes(v24).right(4000));
  EXPECT_EQ(TagReader::ReadId3v2(zero).leadArtist, QStringLiteral("First"));
}

TEST_F(TagsTest, TagsAndAudioPropertiesOfAnMp3) {
  const QString path =
      Mp3(QStringLiteral("a.mp3"),
          {QStringLiteral("Песня"), QStringLiteral("Группа"), 3, QStringLiteral("Album"),
           QStringLiteral("2001"), QStringLiteral("Rock"), QStringLiteral("3/12")});
  const AudioTags tags = TagReader::Read(path);
  EXPECT_EQ(tags.title, QStringLiteral("Песня"));
  EXPECT_EQ(tags.artist, QStringLiteral("Группа"));
  EXPECT_EQ(tags.album, QStringLiteral("Album"));
  EXPECT_EQ(tags.genre, QStringLiteral("Rock"));
  EXPECT_EQ(tags.year, 2001);
  // The tag says "3/12"; the total after the slash is dropped.
  EXPECT_EQ(tags.track, 3);
  // Duration and bitrate are not among the values given to Mp3Maker; they come from the audio
  // itself.
  EXPECT_EQ(tags.seconds, 1);
  EXPECT_EQ(tags.bitrate, 32);
}

TEST_F(TagsTest, TextBeyondTheStationCodePageBecomesQuestionMarks) {
  const QString path =
      Mp3(QStringLiteral("jp.mp3"), {QStringLiteral("日本"), QStringLiteral("Артист"), 4});
  // Windows-1251 has neither character, and each becomes one question mark, while the Cyrillic
  // artist passes unchanged.
  EXPECT_EQ(TagReader::ReadId3v2(path).title, QStringLiteral("??"));
  EXPECT_EQ(TagReader::ReadId3v2(path).leadArtist, QStringLiteral("Артист"));
}

TEST_F(TagsTest, UnreadableFilesGiveEmptyTagsAndZeros) {
  const QString garbage = Path(QStringLiteral("garbage.mp3"));
  QByteArray noise(20000, '\0');
  // A fixed formula and not a random source, so each run reads the same bytes.
  for (int i = 0; i < noise.size(); ++i) {
    noise[i] = static_cast<char>((i * 7919) ^ (i >> 3));
  }
  // Four 7F bytes are the largest sync-safe size, 268435455, in a file of about 20000 bytes: the
  // reader must not rely on the announced length.
  test::WriteBytes(garbage, QByteArray("ID3\x03\x00\x00\x7f\x7f\x7f\x7f", 10) + noise);
  const QString wav = Path(QStringLiteral("tone.wav"));
  // MP3 content under a .wav name, so the name and the content disagree.
  QFile::copy(Mp3(QStringLiteral("t.mp3"), {QStringLiteral("T"), QStringLiteral("A")}), wav);
  for (const QString& path : {garbage, wav, Path(QStringLiteral("missing.mp3")), dir.path()}) {
    SCOPED_TRACE(path.toStdString());
    const AudioTags tags = TagReader::Read(path);
    EXPECT_TRUE(tags.title.isEmpty());
    EXPECT_TRUE(tags.artist.isEmpty());
    EXPECT_EQ(tags.seconds, 0);
    EXPECT_EQ(tags.bitrate, 0);
    // The copy still carries the ID3v2 tag of the MP3, so its lead artist is not required to be
    // empty.
    if (path != wav) {
      EXPECT_TRUE(TagReader::ReadId3v2(path).leadArtist.isEmpty());
    }
  }
}

TEST_F(TagsTest, WriterReplacesTheTextTagsAndKeepsTrackAndUnwrittenYear) {
  const QString path =
      Mp3(QStringLiteral("w.mp3"),
          {QStringLiteral("Old"), QStringLiteral("Old Artist"), 3, QStringLiteral("Old Album"),
           QStringLiteral("1999"), QStringLiteral("Pop"), QStringLiteral("7")});
  // An empty string and a missing year mean different things: the empty album clears the old one,
  // while nullopt leaves 1999 in place. The track is no part of the written values and must
  // survive as 7.
  ASSERT_TRUE(TagWriter::Write(path, {QStringLiteral("Новое"), QStringLiteral("Исполнитель"),
                                      QString(), QStringLiteral("Jazz"), std::nullopt}));
  AudioTags tags = TagReader::Read(path);
  EXPECT_EQ(tags.title, QStringLiteral("Новое"));
  EXPECT_EQ(tags.artist, QStringLiteral("Исполнитель"));
  EXPECT_EQ(tags.album, QString());
  EXPECT_EQ(tags.genre, QStringLiteral("Jazz"));
  EXPECT_EQ(tags.year, 1999);
  EXPECT_EQ(tags.track, 7);
  EXPECT_EQ(tags.seconds, 1);

  ASSERT_TRUE(TagWriter::Write(path, {QStringLiteral("T"), QString(), QString(), QString(), 2024}));
  EXPECT_EQ(TagReader::Read(path).year, 2024);

  EXPECT_FALSE(TagWriter::Handles(QStringLiteral("/x/a.wma")));
  EXPECT_FALSE(TagWriter::Write(Path(QStringLiteral("missing.mp3")), {}).ok());
}

TEST_F(TagsTest, Id3v1CopyCutsFieldsAndKeepsNumbersInTheirShortForms) {
  // 45 characters long. The first 30 end with the space after the comma, and the ID3v1 field must
  // keep that space.
  const QString longTitle = QStringLiteral("Очень длинное название песни, больше тридцати");
  const QString path =
      Mp3(QStringLiteral("v1.mp3"),
          {longTitle, QStringLiteral("Artist"), 3, QStringLiteral("Album"), QStringLiteral("1987"),
           QStringLiteral("Rock"), QStringLiteral("4/10")});
  ASSERT_TRUE(TagWriter::CopyToId3v1(path));
  // An ID3v1 tag is the last 128 bytes of a file, with fields at fixed places: title from 3,
  // artist from 33, year from 93, track at 126 and genre at 127.
  const QByteArray v1 = test::ReadBytes(path).right(128);
  ASSERT_TRUE(v1.startsWith("TAG"));
  EXPECT_EQ(v1.mid(3, 30), Cp1251::Encode(longTitle.left(30)));
  // A short value is filled with zeros to the field's 30 bytes.
  EXPECT_EQ(v1.mid(33, 30), QByteArray("Artist") + QByteArray(24, '\0'));
  EXPECT_EQ(v1.mid(93, 4), QByteArray("1987"));
  EXPECT_EQ(static_cast<unsigned char>(v1.at(126)), 4);   // track before "/"
  EXPECT_EQ(static_cast<unsigned char>(v1.at(127)), 17);  // "Rock"
  // The ID3v2 tag is still there and still wins.
  EXPECT_EQ(TagReader::ReadId3v2(path).title, longTitle);
}

}  // namespace
}  // namespace tw
