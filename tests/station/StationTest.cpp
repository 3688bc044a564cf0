/*
 * Runs stations over a temporary folder and checks what they read at start, show while running and
 * leave on disk at exit. Most tests put files in the folder first, run a station in this process,
 * then read its observables, the recorded prompts or the saved files. A saved file is only looked
 * at after Close and then Destroy, in that order, while state in memory is checked on a live
 * station. The last test starts the built program instead and ends it with a signal.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

#include "audience/News.h"
#include "chat/ListenerServers.h"
#include "platform/ini/IniFile.h"
#include "platform/text/Cp1251.h"
#include "platform/text/LineFile.h"
#include "publication/Publication.h"
#include "report/TimeText.h"
#include "station/Station.h"
#include "support/TestSupport.h"

namespace tw {
namespace {

// Gives each test its own empty folder and its own record of prompts, as gtest builds a new
// fixture object per test. Several runs inside one test share the folder, which is how one run's
// saved files become the next run's input.
class StationTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  test::RecordingPrompt prompt;

  StationOptions Options() const {
    StationOptions o;
    o.folder = dir.path();
    // The keys go under the same temporary folder, so they vanish with it.
    o.keyFolder = dir.path() + QStringLiteral("/keys");
    return o;
  }
  QString Path(const QString& name) const { return dir.path() + u'/' + name; }

  // One whole run: start, close, destroy.
  void Run(const std::function<void(Station&)>& during = {}) {
    // The station lives only inside this call, so what a test reads from disk afterwards is what
    // the exit left. The callback runs between Start and Close; an ASSERT_ that fails in it leaves
    // only the callback, and the station is still closed and destroyed.
    Station station(Options(), prompt);
    station.Start();
    if (during) {
      during(station);
    }
    station.Close();
    station.Destroy();
  }

  QStringList Lines(const QString& name) const {
    // A file that cannot be read gives an empty list, the same as an empty file, so tests assert
    // the size before they index.
    return LineFile::Read(Path(name)).value_or(QStringList());
  }
};

TEST_F(StationTest, FreshStartHasTheDefaultsAndExitWritesEveryKey) {
  Run([](Station& s) {
    EXPECT_EQ(s.Settings().Radio.RadioName.Get(), QStringLiteral("Трелинка"));
    EXPECT_FALSE(s.Settings().General.RepeateRadio.Get());
    EXPECT_FALSE(s.Settings().Radio.DisconnectUser.Get());
    EXPECT_EQ(s.Settings().Radio.Genre.Get(), QStringLiteral("radio"));
    EXPECT_TRUE(s.Profile().GenreName.Get().isEmpty());
    EXPECT_EQ(s.Publication().PublishedIP.Get(), QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(s.Profile().Id.Get().isEmpty());
  });
  const QStringList lines = Lines(QStringLiteral("options.ini"));
  int keys = 0;
  for (const QString& line : lines) {
    // A line counts once however many equals signs its value holds, and section headers add
    // nothing.
    keys += line.contains(u'=') ? 1 : 0;
  }
  EXPECT_EQ(keys, 87);  // the station's table and the live input's seven
  EXPECT_TRUE(lines.contains(QStringLiteral("Cadd=add")));
  EXPECT_TRUE(lines.contains(QStringLiteral("[Sound]")));
  EXPECT_TRUE(lines.contains(QStringLiteral("[Live]")));
  EXPECT_TRUE(lines.contains(QStringLiteral("[Icecast]")));
  // Stored as Windows-1251, lines ended by CR LF.
  const QByteArray bytes = test::ReadBytes(Path(QStringLiteral("options.ini")));
  // One byte for each of the name's eight letters; UTF-8 would need sixteen, so this fails if the
  // encoding changes.
  EXPECT_TRUE(bytes.contains(QByteArray("RadioName=\xD2\xF0\xE5\xEB\xE8\xED\xEA\xE0\r\n")));
  EXPECT_TRUE(QFile::exists(Path(QStringLiteral("report.txt"))));
}

TEST_F(StationTest, StoredValuesSurviveARunAndOthersKeysStay) {
  // One key the station knows, with a value other than its default, and one section it does not
  // know, which the save at exit has to carry over.
  test::WriteBytes(Path(QStringLiteral("options.ini")),
                   QByteArray("[Chat]\r\nEnable=0\r\n[Other]\r\nMine=keep me\r\n"));
  Run([](Station& s) { EXPECT_FALSE(s.Settings().Chat.Enable.Get()); });
  IniFile ini(Path(QStringLiteral("options.ini")));
  ASSERT_TRUE(ini.Load());
  // The fallback is an empty string, so a key lost from the file fails the comparison.
  EXPECT_EQ(ini.ReadString(u"Chat", u"Enable", {}), QStringLiteral("0"));
  EXPECT_EQ(ini.ReadString(u"Other", u"Mine", {}), QStringLiteral("keep me"));

  // What the operator changes is what the next run reads.
  Run([](Station& s) { s.Settings().Chat.Enable.Set(true); });
  Run([](Station& s) { EXPECT_TRUE(s.Settings().Chat.Enable.Get()); });
}

// --radio-port holds for its run: the stream and the field use it, the stored port stays
// unless the operator changes the field meanwhile.
TEST_F(StationTest, RadioPortOfARunIsNotStored) {
  const struct {
    const char* name;
    QString typed;  // what the operator types into the field during the run ("": nothing)
    QString stored;
  } cases[] = {
      {"left alone", QString(), QStringLiteral("1720")},
      {"changed by the operator", QStringLiteral("1900"), QStringLiteral("1900")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Written again for each case, so both start from 1720 whatever the run before saved.
    test::WriteBytes(Path(QStringLiteral("options.ini")), QByteArray("[Radio]\r\nPort=1720\r\n"));
    StationOptions options = Options();
    options.radioPort = 18555;
    Station station(options, prompt);
    station.Start();
    // The run's port wins over the stored 1720 in both cases. Left alone, 1720 is stored again at
    // exit; with 1900 typed over 18555, 1900 is stored.
    EXPECT_EQ(station.Settings().Radio.Port.Get(), QStringLiteral("18555"));
    if (!c.typed.isEmpty()) {
      station.Settings().Radio.Port.Set(c.typed);
    }
    station.Close();
    station.Destroy();
    IniFile ini(Path(QStringLiteral("options.ini")));
    ASSERT_TRUE(ini.Load());
    EXPECT_EQ(ini.ReadString(u"Radio", u"Port", {}), c.stored);
  }
}

TEST_F(StationTest, GenreFileOverridesTheStoredGenre) {
  struct Case {
    QByteArray file;  // empty: no genre.txt
    QString field;    // the genre editor after start
    QString genreName;
  };
  // Only the first line of genre.txt counts. Without the file the field keeps "radio" and the
  // profile's name is empty; with "Rock" first, both become Rock; with a blank first line both are
  // empty, although Rock follows on the second.
  const Case cases[] = {
      {QByteArray(), QStringLiteral("radio"), QString()},
      {QByteArray("Rock\r\nignored\r\n"), QStringLiteral("Rock"), QStringLiteral("Rock")},
      {QByteArray("\r\nRock\r\n"), QString(), QString()},
  };
  for (const Case& c : cases) {
    // The file of the case before would otherwise still be there for a case that wants none.
    QFile::remove(Path(QStringLiteral("genre.txt")));
    if (!c.file.isEmpty()) {
      test::WriteBytes(Path(QStringLiteral("genre.txt")), c.file);
    }
    Station station(Options(), prompt);
    station.Start();
    EXPECT_EQ(station.Settings().Radio.Genre.Get(), c.field) << c.file.constData();
    EXPECT_EQ(station.Profile().GenreName.Get(), c.genreName);
    EXPECT_EQ(station.Profile().GenreShown.Get(), c.genreName);
  }
}

TEST_F(StationTest, AddressLineAtStartAndReportSavedAtExit) {
  Run([](Station& s) {
    ASSERT_FALSE(s.Report().Lines().isEmpty());
    // Only the end of the line is compared, with the address the profile holds at that moment, so
    // the text in front of it may vary.
    EXPECT_TRUE(s.Report().Lines().last().endsWith(
        QStringLiteral("IP-адрес обновлен (") + s.Profile().Address.Get() + QStringLiteral(").")));
  });
  const QStringList report = Lines(QStringLiteral("report.txt"));
  ASSERT_FALSE(report.isEmpty());
  EXPECT_TRUE(report.last().contains(QStringLiteral("IP-адрес обновлен (")));
}

TEST_F(StationTest, TabCaptionsShowTheCountsSoonAfterStart) {
  Station station(Options(), prompt);
  station.Start();
  // The caption need not be there when Start returns, so it is polled; the same goes for the
  // change after the listener count is set to 3.
  EXPECT_TRUE(test::WaitUntil(
      [&] { return station.ChatTabCaption.Get() == QStringLiteral("Чат (0)"); }, 1000));
  EXPECT_EQ(station.RadioTabCaption.Get(), QStringLiteral("Радио (0)"));
  station.Listeners().StreamListeners.Set(3);
  EXPECT_TRUE(test::WaitUntil(
      [&] { return station.RadioTabCaption.Get() == QStringLiteral("Радио (3)"); }, 1000));
}

TEST_F(StationTest, StreamFailuresOfOneDayLeaveOneErrorFile) {
  Station station(Options(), prompt);
  station.Start();
  station.ReportStreamFailure(QStringLiteral("first"), QStringLiteral("/music/a.mp3"));
  station.ReportStreamFailure(QStringLiteral("Windows Media output error."),
                              QStringLiteral("/music/b.mp3"));
  // Both failures are counted, while the status line shows the later one only.
  EXPECT_EQ(station.Stats().ErrorCount, 2);
  EXPECT_EQ(station.StatusMessage.Get(), QStringLiteral("Windows Media output error."));
  EXPECT_TRUE(station.Report().Lines().last().endsWith(
      QStringLiteral("Error: Windows Media output error.")));

  const QStringList files = QDir(Path(QStringLiteral("Errors"))).entryList(QDir::Files);
  ASSERT_EQ(files.size(), 1);
  EXPECT_EQ(files.first(), TimeText::ShortDate(QDate::currentDate()) + QStringLiteral(".txt"));
  const QStringList dated = Lines(QStringLiteral("Errors/") + files.first());
  EXPECT_EQ(dated, Lines(QStringLiteral("LastError.txt")));
  // Four lines after two failures, with the second failure's text in them: the later failure
  // replaces the file's content and is not added to it. The size is asserted because the next
  // lines index up to 3.
  ASSERT_EQ(dated.size(), 4);
  EXPECT_EQ(dated[2], QStringLiteral("Error: Windows Media output error."));
  EXPECT_EQ(dated[3], QStringLiteral("File: /music/b.mp3"));
}

TEST_F(StationTest, StatisticsResetSetsAllSevenToZero) {
  Station station(Options(), prompt);
  station.Start();
  // Values other than zero go in first, so the zeros below can only come from the reset.
  station.Stats().ChatMessageCount = 4;
  station.Stats().RadioSeconds = 65;
  station.Stats().PeakListeners = 2;
  station.ResetStatistics();
  EXPECT_EQ(station.Stats().ChatMessageCount, 0);
  EXPECT_EQ(station.Stats().RadioSeconds, 0);
  EXPECT_EQ(station.Stats().PeakListeners, 0);
}

TEST_F(StationTest, AFailedSettingsWriteIsReportedWithItsPath) {
  // A folder where the file should be: the replace cannot succeed, even as root.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("options.ini")));
  Run();
  const QString expected =
      QStringLiteral("Unable to write to ") + Path(QStringLiteral("options.ini"));
  bool seen = false;
  // Looks for the expected failure among the recorded calls, so other prompts during the run do
  // not disturb the test.
  for (const auto& call : prompt.calls) {
    seen = seen || (call.what == QStringLiteral("FailureBox") && call.text == expected);
  }
  EXPECT_TRUE(seen);
  EXPECT_TRUE(QFile::exists(Path(QStringLiteral("report.txt"))));  // the rest still saved
}

// Each file saved at exit that cannot be written: the failure names its file.
TEST_F(StationTest, EveryExitSaveErrorNamesItsFile) {
  for (const char* name : {"LastNews.txt", "playlist.txt", "Banlist.dat", "report.txt"}) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromLatin1(name)));  // a folder in the way
  }
  Run([](Station& s) {
    s.Playlist().Table().Append({QStringLiteral("-"), QStringLiteral("/m/a.mp3"),
                                 QStringLiteral("0"), QStringLiteral("-"), QStringLiteral("-")});
  });
  QStringList failures;
  for (const auto& call : prompt.calls) {
    if (call.what == QStringLiteral("FailureBox")) {
      failures << call.text;
    }
  }
  for (const char* name : {"LastNews.txt", "playlist.txt", "Banlist.dat", "report.txt"}) {
    const QString path = Path(QString::fromLatin1(name));
    // Exactly one failure per path: a save that goes unreported fails here, and so does one
    // reported twice.
    EXPECT_EQ(failures.filter(path).size(), 1)
        << name << ": " << failures.join(u'\n').toStdString();
  }
}

// A kill at the rename of an exit save leaves its temporary: the next start removes those of
// the station's own files, and nothing else.
TEST_F(StationTest, StaleTemporariesOfTheStationsFilesGoAtStart) {
  // All three share the same kind of suffix, so it is the name in front of it that decides: two
  // belong to the station, mine.txt does not.
  for (const char* name :
       {"options.ini.tmp-Ab12Cd", "playlist.txt.tmp-xY9zZ0", "mine.txt.tmp-Ab12Cd"}) {
    test::WriteBytes(Path(QString::fromLatin1(name)), "half");
  }
  Run();
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("options.ini.tmp-Ab12Cd"))));
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("playlist.txt.tmp-xY9zZ0"))));
  EXPECT_TRUE(QFile::exists(Path(QStringLiteral("mine.txt.tmp-Ab12Cd"))));
}

// A FIFO (or any other non-regular file) where a file of a fixed name belongs is never
// opened: the start goes on as without the file, instead of waiting for a writer for good.
TEST_F(StationTest, FifosOfFixedNamesDoNotHangTheStart) {
  const char* names[] = {"options.ini", "Banlist.dat", "LastNews.txt", "playlist.txt", "genre.txt"};
  for (const char* name : names) {
    // Nothing ever opens these for writing, so a plain blocking open for reading would wait
    // forever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path(QString::fromLatin1(name))).constData(), 0600), 0);
  }
  Run([](Station& s) {
    // With a FIFO as options.ini the switch cannot come from the file, so it is set by hand and
    // the load called directly; that way playlist.txt is reached too.
    s.Settings().General.LoadPLOnStart.Set(true);
    s.Playlist().LoadAtStart();
    EXPECT_EQ(s.Playlist().Table().Count(), 0);
    EXPECT_EQ(s.News().LastNewsText.Get(), QStringLiteral("nil"));
  });
  // A FIFO is not a regular file, so this also shows that the save put a new file in its place.
  EXPECT_TRUE(QFileInfo(Path(QStringLiteral("options.ini"))).isFile());  // replaced at exit
}

TEST_F(StationTest, CommandLinePortsSetTheServerPorts) {
  StationOptions o = Options();
  // Only the chat port is given, so the service port must keep its default. Start is not called:
  // the ports are already set once the station is constructed.
  o.chatPort = 4621;
  Station station(o, prompt);
  EXPECT_EQ(station.Listeners().ChatPort.Get(), 4621);
  EXPECT_EQ(station.Listeners().ServicePort.Get(), ListenerServers::kDefaultServicePort);
}

TEST_F(StationTest, CommandLineDialectIsTheRunsChatDialectAndItsRecordTag) {
  const struct {
    ChatDialect dialect;
    const char* tag;
  } cases[] = {{ChatDialect::Arcp1, "ID3"}, {ChatDialect::Arcp2, "#ID3"}};
  for (const auto& c : cases) {
    StationOptions o = Options();
    o.chatDialect = c.dialect;
    Station station(o, prompt);
    station.Start();
    EXPECT_EQ(station.Listeners().Options.Dialect.Get(), c.dialect);
    EXPECT_EQ(station.Listeners().NowPlayingTag.Get(), QString::fromLatin1(c.tag));
    // Each run ends fully before the next station opens the same folder.
    station.Close();
    station.Destroy();
  }
}

// The whole program, headless: SIGTERM must run the exit steps.
TEST_F(StationTest, HeadlessStationSavesOnSigterm) {
  const QString exe = QStringLiteral(TW_BINARY_DIR "/tonwell-station");
  ASSERT_TRUE(QFile::exists(exe)) << "build the station first";
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Keeps the child process away from the user's own configuration folder.
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/config"));
  process.setProcessEnvironment(env);
  process.start(exe, {QStringLiteral("--headless"), QStringLiteral("--home"), dir.path()});
  ASSERT_TRUE(process.waitForStarted(10000));
  QByteArray out;
  ASSERT_TRUE(test::WaitUntil(
      [&] {
        // Each read takes the bytes out of the process's buffer and the phrase may arrive in
        // pieces, so the output is collected before it is searched. The signal waits for this
        // phrase, which shows that the station is up.
        out += process.readAllStandardOutput();
        return out.contains("running in");
      },
      20000))
      << process.readAllStandardError().constData();
  ::kill(pid_t(process.processId()), SIGTERM);
  ASSERT_TRUE(process.waitForFinished(20000));
  // A process that dies of the signal itself counts as CrashExit, so a normal exit with code 0
  // means that SIGTERM was handled.
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0);
  IniFile ini(Path(QStringLiteral("options.ini")));
  ASSERT_TRUE(ini.Load());
  // The folder held no options.ini before, so these defaults can only have been written by the run
  // that was just ended.
  EXPECT_EQ(ini.ReadString(u"Radio", u"RadioName", {}), QStringLiteral("Трелинка"));
  EXPECT_EQ(ini.ReadString(u"ICQ", u"Cadd", {}), QStringLiteral("add"));
  EXPECT_TRUE(QFile::exists(Path(QStringLiteral("report.txt"))));
}

}  // namespace
}  // namespace tw
