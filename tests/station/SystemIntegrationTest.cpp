#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

#include "platform/system/Autostart.h"
#include "platform/system/ProcessPriority.h"
#include "settings/StationSettings.h"
#include "station/Station.h"
#include "station/SystemIntegration.h"
#include "support/TestSupport.h"

namespace tw {
namespace {

using namespace Qt::StringLiterals;

// A station whose desktop configuration lives in a temporary folder, started by a command
// whose folder needs quoting.
class SystemIntegrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oldConfig_ = qgetenv("XDG_CONFIG_HOME");
    // qgetenv gives an empty array for an unset variable and for an empty one, so the flag is
    // needed to restore the right state.
    hadConfig_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
  }
  void TearDown() override {
    // The station goes first, while the variable still points to the temporary folder.
    station.reset();
    if (hadConfig_) {
      qputenv("XDG_CONFIG_HOME", oldConfig_);
    } else {
      qunsetenv("XDG_CONFIG_HOME");
    }
  }

  // The fixture owns the station; the reference holds until the next Make or TearDown.
  Station& Make() {
    StationOptions options;
    options.folder = home.path();
    options.keyFolder = home.path() + u"/keys"_s;
    options.startCommand = {u"/opt/tonwell/tonwell-station"_s, u"--home"_s, Folder()};
    station = std::make_unique<Station>(options, prompt);
    return *station;
  }
  // Used only as an argument in the start command; the station itself works in home.
  QString Folder() const { return home.path() + u"/my station"_s; }
  QString Entry() const { return config.path() + u"/autostart/tonwell-station.desktop"_s; }

  QTemporaryDir config;
  QTemporaryDir home;
  test::RecordingPrompt prompt;
  std::unique_ptr<Station> station;

 private:
  QByteArray oldConfig_;
  bool hadConfig_ = false;
};

TEST_F(SystemIntegrationTest, TickingWritesTheEntryAndUntickingRemovesIt) {
  Observable<bool>& autostart = Make().Settings().General.ARWindows;
  EXPECT_EQ(Autostart::EntryPath(), Entry());
  autostart.Set(true);
  autostart.Set(false);
  EXPECT_FALSE(QFile::exists(Entry()));

  // Written once more after the removal, so the entry read below was built anew.
  autostart.Set(true);
  const QString entry = QString::fromUtf8(test::ReadBytes(Entry()));
  EXPECT_TRUE(entry.startsWith(u"[Desktop Entry]\n"_s)) << entry.toStdString();
  EXPECT_TRUE(entry.contains(u"\nName=Sonvale Station\n"_s));
  EXPECT_TRUE(entry.contains(u"\nType=Application\n"_s));
  // Only the argument with a space is quoted; the program and --home stand bare.
  EXPECT_TRUE(
      entry.contains(u"\nExec=/opt/tonwell/tonwell-station --home \""_s + Folder() + u"\"\n"_s))
      << entry.toStdString();
  EXPECT_TRUE(prompt.calls.empty());
}

TEST_F(SystemIntegrationTest, StoredSwitchWritesTheEntryAgainAtStartUp) {
  test::WriteBytes(home.path() + u"/options.ini"_s, "[General]\r\nARWindows=1\r\n");
  // Nothing sets the switch here: the stored value and Start alone must bring the entry.
  Make().Start();
  EXPECT_TRUE(station->Settings().General.ARWindows.Get());
  EXPECT_TRUE(QFile::exists(Entry()));
}

// A file where the autostart folder belongs: the system's reason is shown, the switch stays.
TEST_F(SystemIntegrationTest, AFailureToWriteShowsTheSystemsReason) {
  test::WriteBytes(config.path() + u"/autostart"_s, "not a folder");
  Observable<bool>& autostart = Make().Settings().General.ARWindows;
  autostart.Set(true);
  ASSERT_EQ(prompt.calls.size(), 1u);
  EXPECT_EQ(prompt.calls[0].what, u"FailureBox"_s);
  EXPECT_TRUE(prompt.calls[0].text.contains(Entry())) << prompt.calls[0].text.toStdString();
  EXPECT_TRUE(autostart.Get());
  autostart.Set(false);  // a removal that cannot happen is silent
  EXPECT_EQ(prompt.calls.size(), 1u);
}

TEST(AutostartTest, ExecLineQuotesWhatTheDesktopWouldSplitOrExpand) {
  // A quoted argument is escaped twice. $HOME first becomes \$HOME for the quoting, then the
  // backslash is doubled for the desktop file, which gives "\\$HOME". A percent sign is doubled
  // and needs no quotes.
  const std::pair<QStringList, QString> cases[] = {
      {{u"/usr/bin/tonwell-station"_s}, u"/usr/bin/tonwell-station"_s},
      {{u"/a b/x"_s, u"--home"_s, u"/c"_s}, u"\"/a b/x\" --home /c"_s},
      {{u"/x"_s, u"50%"_s}, u"/x 50%%"_s},
      {{u"/x"_s, u"$HOME"_s}, u"/x \"\\\\$HOME\""_s},
      {{u"/x"_s, u"say \"hi\""_s}, u"/x \"say \\\\\"hi\\\\\"\""_s},
  };
  for (const auto& [command, line] : cases) {
    EXPECT_EQ(Autostart::ExecLine(command), line) << line.toStdString();
  }
}

// Raising a priority needs rights; the test changes the process's own values and puts them
// back, so it runs only where it may.
TEST(ProcessPriorityTest, AboveNormalSetsTheProcessAndTheMainThread) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "a higher priority needs CAP_SYS_NICE";
  }
  std::atomic<pid_t> workerTid{0};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    workerTid = ::gettid();
    // The thread must stay alive while its nice value is set and read.
    while (!done) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  // Zero is no thread's ID, so it means that the worker has not stored its own yet.
  while (workerTid == 0) {
    std::this_thread::yield();
  }
  // On Linux a nice value belongs to a thread, and getpriority accepts a thread ID.
  auto niceOf = [](pid_t tid) { return ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid)); };

  ProcessPriority::Apply(ProcessPriority::Level::AboveNormal);
  const int worker1 = niceOf(workerTid);
  const int main1 = niceOf(::gettid());
  ProcessPriority::Apply(ProcessPriority::Level::Normal);
  const int worker2 = niceOf(workerTid);
  const int main2 = niceOf(::gettid());
  // The worker is ended and joined before any check; destroying a joinable std::thread would
  // terminate the program.
  done = true;
  worker.join();

  EXPECT_EQ(worker1, -5);  // the class: every other thread
  EXPECT_EQ(main1, -6);    // the user-interface thread: one step above the class
  EXPECT_EQ(worker2, 0);
  EXPECT_EQ(main2, 0);
}

// An ordinary user may lower the priority but not raise it again: the box goes back to what
// the process has and the operator reads why. Run in a child process that gives up root, so
// the test's own priority is not touched.
TEST(ProcessPriorityTest, ARefusedPriorityIsShownAsRefused) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (::getuid() == 0 && ::setuid(65534) != 0) {
          std::exit(2);
        }
        StationSettings settings;
        test::RecordingPrompt prompt;
        SystemIntegration system(settings, prompt, {});
        system.Priority.Set(5);  // "Низкий": allowed
        const bool lowered =
            prompt.calls.empty() && ProcessPriority::Current() == ProcessPriority::Level::Idle;
        system.Priority.Set(SystemIntegration::kNormalPriority);  // refused
        const bool shown = prompt.calls.size() == 1 && prompt.calls[0].what == u"FailureBox"_s &&
                           prompt.calls[0].text.contains(u"«Средний» не установлен"_s) &&
                           prompt.calls[0].text.contains(u"«Низкий»"_s);
        std::exit(lowered && shown && system.Priority.Get() == 5 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tw
