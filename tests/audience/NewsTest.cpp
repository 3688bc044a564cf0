/*
 * Checks the station's two news texts: a one-line announcement pushed to chat connections and kept
 * as the stream comment, and a longer text that is sent with a build number, previewed, loaded and
 * saved. The fixture tests act on a station and compare what connected players received or what
 * was written to disk. The last test builds its own station for each case, because it has to place
 * the file before the start and read it after the exit.
 */
#include "audience/News.h"
#include "platform/text/Cp1251.h"
#include "support/AudienceFixture.h"

namespace tw {
namespace {

using namespace Qt::StringLiterals;
using test::Settle;

class NewsTest : public test::AudienceFixture {
 protected:
  tw::News& N() { return station->News(); }
};

TEST_F(NewsTest, AnnounceSendsTheLineToEveryChatConnectionAndSetsTheComment) {
  auto a = ChatPlayer();
  auto b = ChatPlayer(u"127.0.0.2"_s);
  // Both players must have taken #STP1 before the empty announcement, since the check after it
  // expects an empty buffer.
  ASSERT_TRUE(a->Got("#STP1") && b->Got("#STP1"));
  N().Announce();  // an empty line: nothing
  Settle();
  EXPECT_TRUE(a->received.isEmpty());
  EXPECT_TRUE(N().StreamComment.Get().isEmpty());

  N().NewsLine().Set(u"Сегодня в эфире гость"_s);
  N().Announce();
  const QByteArray expected = Cp1251::Encode(u"NEWSСегодня в эфире гость|"_s);
  EXPECT_TRUE(a->Got(expected));
  EXPECT_TRUE(b->Got(expected));
  EXPECT_EQ(N().StreamComment.Get(), u"Сегодня в эфире гость"_s);

  L().Options.Dialect.Set(ChatDialect::Arcp1);  // the same in both dialects
  N().Announce();
  EXPECT_TRUE(a->Got(expected));
  N().NewsLine().Set(QString());
  N().Announce();  // an empty line leaves the comment as it was
  EXPECT_EQ(N().StreamComment.Get(), u"Сегодня в эфире гость"_s);
}

TEST_F(NewsTest, SendLastNewsCarriesTheTextWithItsLineBreaksAndTheBuild) {
  auto p = ChatPlayer();
  ASSERT_TRUE(p->Got("#STP1"));
  // With no news set, the word nil and build 62 go out. Bars end the text and the build, while
  // line breaks inside the text travel as they are.
  N().SendLastNews();
  EXPECT_TRUE(p->Got("@SRVCFGnil|62|"));
  N().LastNewsText.Set(u"first\r\nsecond"_s);
  N().NewsBuild.Set(70);
  N().SendLastNews();
  EXPECT_TRUE(p->Got("@SRVCFGfirst\r\nsecond|70|"));
}

TEST_F(NewsTest, PreviewFollowsTheEditorExceptForNil) {
  EXPECT_EQ(N().Preview.Get(), u"<B>nil</B> - Новостей нет"_s);
  struct Step {
    QString text;
    QString preview;
  };
  // nil follows a text that has a preview, so its empty result shows that the old preview was
  // cleared. The whole text is compared: nil with a trailing space is previewed like any other.
  const Step steps[] = {
      {u"<b>Новость</b>"_s, u"<b>Новость</b>"_s},
      {u"nil"_s, QString()},
      {u"nil "_s, u"nil "_s},
      {u"x"_s, u"x"_s},
      {QString(), QString()},
  };
  for (const Step& s : steps) {
    N().LastNewsText.Set(s.text);
    EXPECT_EQ(N().Preview.Get(), s.preview) << s.text.toStdString();
  }
  N().LastNewsText.Set(u"y"_s);
  N().Clear();
  EXPECT_TRUE(N().LastNewsText.Get().isEmpty());
  EXPECT_TRUE(N().Preview.Get().isEmpty());
}

TEST_F(NewsTest, LoadAndSaveKeepTheLinesInWindows1251) {
  const QString from = dir.path() + u"/in.txt"_s;
  // One lone LF and one lone CR: both are read as CR LF.
  test::WriteBytes(from, Cp1251::Encode(u"Строка\nвторая\r"_s));
  prompt.nextFile = from;
  N().LoadCommand();
  EXPECT_EQ(N().LastNewsText.Get(), u"Строка\r\nвторая\r\n"_s);  // the final break stays
  EXPECT_EQ(N().Preview.Get(), u"Строка\r\nвторая\r\n"_s);
  N().LastNewsText.Set(u"a\r\nb"_s);
  N().SaveCommand();
  EXPECT_EQ(test::ReadBytes(station->FilePath(u"LastNews.txt"_s)), "a\r\nb\r\n");
  const QString to = dir.path() + u"/out.txt"_s;
  prompt.nextFile = to;
  N().SaveAsCommand();
  EXPECT_EQ(test::ReadBytes(to), "a\r\nb\r\n");
}

// The station's start-up and exit with LastNews.txt, in a folder of their own.
TEST(NewsFileTest, ReadAtStartWhenPresentAndWrittenAtExitAlways) {
  struct Case {
    const char* name;
    std::optional<QByteArray> file;  // LastNews.txt before the start
    QString atStart;
    bool clear;
    QByteArray atExit;
  };
  const Case cases[] = {
      {"no file: nil, written back", std::nullopt, u"nil"_s, false, "nil\r\n"},
      {"a two-line file keeps its final break", QByteArray("x\r\ny\r\n"), u"x\r\ny\r\n"_s, false,
       "x\r\ny\r\n"},
      {"bare LF lines read as CR LF", QByteArray("x\ny"), u"x\r\ny"_s, false, "x\r\ny\r\n"},
      {"cleared before exit: an empty file", QByteArray("x\r\n"), u"x\r\n"_s, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, or the file written at one exit would be read at the next start.
    QTemporaryDir dir;
    const QString path = dir.path() + u"/LastNews.txt"_s;
    if (c.file) {
      test::WriteBytes(path, *c.file);
    }
    test::RecordingPrompt prompt;
    StationOptions options;
    options.folder = dir.path();
    options.keyFolder = dir.path() + u"/keys"_s;
    Station station(options, prompt);
    station.Start();
    EXPECT_EQ(station.News().LastNewsText.Get(), c.atStart);
    if (c.clear) {
      station.News().Clear();
    }
    station.Close();
    station.Destroy();
    // Saving ends the last line if it has no break, so x CR LF y gains one, but a cleared text
    // gives a file of no bytes and not a lone break.
    EXPECT_EQ(test::ReadBytes(path), c.atExit);
  }
}

}  // namespace
}  // namespace tw
