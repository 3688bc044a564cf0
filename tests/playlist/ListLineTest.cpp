/*
 * Checks the text rules of a playlist with tables of cases: how a saved line splits into path and
 * optional rating, and how a row's title is made from a file name or from tags. The functions are
 * called directly, with no files or station involved, so the paths need not exist.
 */
#include <gtest/gtest.h>

#include "playlist/ListLine.h"
#include "playlist/TrackTitle.h"

namespace tw {
namespace {

TEST(ListLineTest, ALineEndingInBarAndARatingOfAnyLengthCarriesIt) {
  struct Case {
    const char16_t* line;
    const char16_t* path;
    const char16_t* rating;  // nullptr: none
  };
  // Only the text after the last bar can be a rating, and it must be digits with an optional
  // minus. Otherwise the whole line is the path: "|1x" stays part of it, while "|5" is an empty
  // path rated 5.
  const Case cases[] = {
      {u"/m/a.mp3|3", u"/m/a.mp3", u"3"},
      {u"/m/a.mp3|10", u"/m/a.mp3", u"10"},  // a listener's vote of ten
      {u"/m/a.mp3|-12", u"/m/a.mp3", u"-12"},
      {u"/m/a.mp3|1x", u"/m/a.mp3|1x", nullptr},
      {u"/m/a.mp3|-", u"/m/a.mp3|-", nullptr},
      {u"/m/a.mp3", u"/m/a.mp3", nullptr},
      {u"", u"", nullptr},
      {u"|", u"|", nullptr},
      {u"|5", u"", u"5"},
      {u"/m/a|b.mp3|4", u"/m/a|b.mp3", u"4"},  // the rating after the last bar
      {u"/m/a|b.mp3", u"/m/a|b.mp3", nullptr},
      {u"/m/a.mp3|", u"/m/a.mp3|", nullptr},
  };
  for (const Case& c : cases) {
    const QString line = QString::fromUtf16(c.line);
    SCOPED_TRACE(line.toStdString());
    const ListLine parsed = ListLine::Parse(line);
    EXPECT_EQ(parsed.path, QString::fromUtf16(c.path));
    // An ASSERT, since the next step dereferences the optional, which must hold a value there.
    ASSERT_EQ(parsed.rating.has_value(), c.rating != nullptr);
    if (c.rating) {
      EXPECT_EQ(*parsed.rating, QString::fromUtf16(c.rating));
    }
  }
  EXPECT_EQ(ListLine::Format(QStringLiteral("/m/a.mp3"), QStringLiteral("3")),
            QStringLiteral("/m/a.mp3|3"));
}

TEST(TrackTitleTest, NameCutsAtTheFirstOccurrenceOfTheExtension) {
  // The extension runs from the last dot of the file name, but the cut is made where it first
  // occurs: "a.mp3 b.mp3" gives "a". A dot in a folder name does not count.
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"/Music/Song.mp3", u"Song"}, {u"/x/a.mp3 b.mp3", u"a"}, {u"/x/noext", u"noext"},
      {u"/x.d/file", u"file"},       {u"/x/a.b.c", u"a.b"},
  };
  for (const auto& [path, name] : cases) {
    EXPECT_EQ(TrackTitle::name(QString::fromUtf16(path)), QString::fromUtf16(name));
  }
}

TEST(TrackTitleTest, AddingAndRebuildingFollowTheirOwnRules) {
  struct Case {
    const char16_t* artist;
    const char16_t* title;
    const char16_t* added;        // file-name option on
    const char16_t* addedNoName;  // file-name option off
    const char16_t* rebuilt;
  };
  // Rebuilding gets no path, so it cannot fall back to the file name, and it leaves a missing
  // title empty where adding writes N/A.
  const Case cases[] = {
      {u"A", u"T", u"A - T", u"A - T", u"A - T"},
      {u"", u"T", u"N/A - T", u"N/A - T", u"N/A - T"},
      {u"A", u"", u"A - N/A", u"A - N/A", u"A - "},
      {u"", u"", u"Song", u"N/A - N/A", u"N/A - "},
  };
  const QString path = QStringLiteral("/Music/Song.mp3");
  for (const Case& c : cases) {
    Id3v2Frames frames;
    frames.leadArtist = QString::fromUtf16(c.artist);
    frames.title = QString::fromUtf16(c.title);
    EXPECT_EQ(TrackTitle::ForAdd(frames, path, true), QString::fromUtf16(c.added));
    EXPECT_EQ(TrackTitle::ForAdd(frames, path, false), QString::fromUtf16(c.addedNoName));
    EXPECT_EQ(TrackTitle::ForRebuild(frames), QString::fromUtf16(c.rebuilt));
  }
}

}  // namespace
}  // namespace tw
