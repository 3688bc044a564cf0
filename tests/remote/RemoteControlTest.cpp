#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "broadcast/Broadcast.h"
#include "broadcast/RadioControl.h"
#include "platform/audio/NullCapture.h"
#include "platform/net/OscarClient.h"
#include "platform/net/OscarFlapReader.h"
#include "platform/net/OscarWriter.h"
#include "remote/AddressPublisher.h"
#include "remote/RemoteControl.h"
#include "station/Station.h"
#include "station/TrackCommands.h"
#include "support/OscarPeer.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// Must equal the AdminUIN that StartStation writes to options.ini, or Say's default sender would
// not be obeyed.
constexpr char16_t kAdmin[] = u"200002";

// Records the commands the words run, in order.
class RecordingCommands : public TrackCommands, public AddressPublisher {
 public:
  void NextTrack() override { ran << u"next"_s; }
  void PreviousTrack() override { ran << u"prev"_s; }
  void PlaySelectedRow() override { ran << u"play"_s; }
  void PublishAddress() override { ran << u"ftp"_s; }
  QStringList ran;
};

// An operator whose error dialog, being modal, serves events while it is open.
class ModalPrompt : public test::RecordingPrompt {
 public:
  void Error(const QString& message, int kind) override {
    // The call is recorded before the hook runs, so the hook can already find it in calls.
    RecordingPrompt::Error(message, kind);
    if (whileOpen) {
      whileOpen();
    }
  }
};

// A station whose installation.ini points the remote control at a scripted OSCAR server,
// with the account applied and the administrator set.
class RemoteControlTest : public ::testing::Test {
 protected:
  RemoteControlTest() : peer_(u"100001"_s, u"secret1"_s) {}
  ~RemoteControlTest() override {
    // station_ is null if the test never started one or failed between two stations.
    if (station_) {
      station_->Close();
      station_->Destroy();
    }
  }

  // Writes both ini files before the station is built, so its settings are there from the start. A
  // second call rewrites options.ini as well, which undoes account changes made by an earlier
  // station in the same folder.
  void StartStation(const QString& remoteSection, bool remoteControlOption = false) {
    test::WriteBytes(dir_.path() + u"/installation.ini"_s, remoteSection.toLatin1());
    StationOptions options;
    options.folder = dir_.path();
    options.keyFolder = dir_.path() + u"/keys"_s;
    options.chatPort = 0;
    options.servicePort = 0;
    options.remoteControl = remoteControlOption;
    test::WriteBytes(dir_.path() + u"/options.ini"_s,
                     "[ICQ]\r\nUIN=100001\r\nPassword=secret1\r\nAdminUIN=200002\r\n");
    station_ = std::make_unique<Station>(options, prompt_);
    station_->Start();
  }

  // The usual setup: the peer's port is known only at run time, so it is filled into the section
  // here.
  void StartStation() {
    StartStation(
        u"[Remote]\r\nHost=127.0.0.1\r\nPort=%1\r\nLoginMethod=md5\r\n"_s.arg(peer_.AuthPort()));
  }

  RemoteControl& Remote() { return station_->Remote(); }

  // The report's lines of the remote control, without their time prefix.
  QStringList IcqLines() const {
    QStringList out;
    for (const QString& line : station_->Report().Lines()) {
      const QString text = line.mid(line.indexOf(u"] "_s) + 2);
      if (text.startsWith(u"ICQ: "_s)) {
        out << text;
      }
    }
    return out;
  }

  bool WaitLine(const QString& line) {
    return test::WaitUntil([&] { return IcqLines().contains(line); });
  }

  bool SwitchOn() {
    Remote().Menu.Set(true);
    // The report line shows the client's side and Online the peer's; messages pushed before the
    // peer is online would have no session to travel on.
    return WaitLine(u"ICQ: Подключено"_s) && test::WaitUntil([&] { return peer_.Online(); });
  }

  // Sends messages from the sender and waits until the client has read them all: a last
  // message that equals no word marks the end.
  void Say(const QStringList& texts, const QString& sender = QString::fromUtf16(kAdmin)) {
    // Counts messages of every sender, so for three texts it waits for four: the three and the
    // closing mark.
    int seen = 0;
    const auto counter =
        QObject::connect(&Remote().Client(), &OscarClient::MessageReceived, [&] { ++seen; });
    for (const QString& text : texts) {
      peer_.PushMessage(sender, 2, Ucs2(text));
    }
    peer_.PushMessage(sender, 0, "\x01 end of test \x01");
    EXPECT_TRUE(test::WaitUntil([&] { return seen >= texts.size() + 1; }));
    // The handler refers to the local counter, so it has to go before this function returns.
    QObject::disconnect(counter);
  }

  // Two seconds of a sine, in the format the file name's extension gives.
  static void MakeTone(const QString& path) {
    QProcess ffmpeg;
    ffmpeg.start(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                               u"sine=frequency=440:duration=2"_s, u"-y"_s, path});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    ASSERT_EQ(ffmpeg.exitCode(), 0);
  }

  static QByteArray Ucs2(const QString& text) {
    QByteArray out;
    for (const QChar c : text) {
      // High byte first, the order charset 2 uses on the wire.
      out.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    return out;
  }

  // The station uses the prompt and talks to the peer, so it is declared last and destroyed first.
  QTemporaryDir dir_;
  ModalPrompt prompt_;
  test::OscarPeer peer_;
  std::unique_ptr<Station> station_;
};

TEST_F(RemoteControlTest, SwitchingOnLogsInAndSwitchingOffLogsOff) {
  StartStation();
  EXPECT_FALSE(Remote().Menu.Get());  // off at every start
  EXPECT_EQ(Remote().AppliedUin(), 100001);
  ASSERT_TRUE(SwitchOn());
  EXPECT_EQ(peer_.events.first(), u"md5 strong"_s);
  Remote().Menu.Set(false);
  // Checked without waiting, so the line must be written while the item is being unticked. The
  // peer learns of it over the socket, which is why the next check waits.
  EXPECT_EQ(IcqLines(), (QStringList{u"ICQ: Подключено"_s, u"ICQ: Отключено"_s}));
  EXPECT_TRUE(test::WaitUntil([&] { return !peer_.Online(); }));
  EXPECT_EQ(station_->Stats().ErrorCount, 0);
  // The password is nowhere in the report.
  EXPECT_FALSE(station_->Report().Lines().join(u'\n').contains(u"secret1"_s));
}

TEST_F(RemoteControlTest, ARefusedPasswordIsAnErrorLineAndSwitchingOffStillSaysSo) {
  StartStation();
  station_->Settings().ICQ.Password.Set(u"wrong1"_s);
  // The changed password takes effect for the log-in through Apply; the log-in itself starts with
  // the menu item.
  Remote().Apply();
  Remote().Menu.Set(true);
  ASSERT_TRUE(WaitLine(u"ICQ: Error (неверный UIN или пароль (код 5))"_s));
  EXPECT_EQ(station_->Stats().ErrorCount, 1);
  Remote().Menu.Set(false);
  // The session never existed, yet unticking adds the "off" line, and only then.
  EXPECT_EQ(IcqLines(),
            (QStringList{u"ICQ: Error (неверный UIN или пароль (код 5))"_s, u"ICQ: Отключено"_s}));
  EXPECT_FALSE(station_->Report().Lines().join(u'\n').contains(u"wrong1"_s));
}

TEST_F(RemoteControlTest, NothingIsSentWithoutAnAccountOrAServer) {
  // No account applied: the error dialog, and the item stays checked.
  StartStation();
  station_->Settings().ICQ.UIN.Set(QString());
  Remote().Apply();
  Remote().Menu.Set(true);
  // Read right after ticking the item: the dialog has to appear during the call, before any
  // connection.
  ASSERT_EQ(prompt_.calls.size(), 1u);
  EXPECT_EQ(prompt_.calls[0].what, u"Error"_s);
  EXPECT_EQ(prompt_.calls[0].text, u"Введите UIN/Пароль"_s);
  EXPECT_EQ(prompt_.calls[0].kind, 1);
  EXPECT_TRUE(Remote().Menu.Get());
  Remote().Menu.Set(false);

  // No log-in host in installation.ini: the connection fails and the error names the key.
  station_->Close();
  station_->Destroy();
  // Drops the first station completely before another is started in the same folder. The fixture's
  // destructor then closes the second one.
  station_.reset();
  StartStation(u"[Remote]\r\nPort=5190\r\n"_s);
  Remote().Menu.Set(true);
  // With no host there is nothing to wait for, so both lines must be in the report when Set
  // returns.
  EXPECT_EQ(IcqLines(),
            (QStringList{
                u"ICQ: Ошибка подключения"_s,
                u"ICQ: Error (не задан сервер: ключ Host раздела [Remote] в installation.ini)"_s}));
  EXPECT_EQ(station_->Stats().ErrorCount, 1);
  EXPECT_EQ(peer_.authConnections, 0);
}

TEST_F(RemoteControlTest, WordsAreComparedExactlyAndStartStartsTheBroadcast) {
  StartStation();
  station_->Settings().Radio.Port.Set(QString::number(test::FreePort()));
  station_->Radio().Stream().SetCaptureFactory(
      [](const BroadcastSettings&) { return std::make_unique<NullCapture>(); });
  const QString track = dir_.path() + u"/tone.mp3"_s;
  MakeTone(track);
  station_->Playlist().AddFile(track);
  ASSERT_TRUE(SwitchOn());

  Say({u"Start"_s, u"start "_s, u" start"_s});
  EXPECT_FALSE(station_->Radio().Playing());
  Say({u"start"_s}, u"300003"_s);  // not the administrator
  EXPECT_FALSE(station_->Radio().Playing());
  Say({u"start"_s});
  EXPECT_TRUE(station_->Radio().Playing());
  Say({u"stop"_s});
  EXPECT_TRUE(station_->Radio().StoppedByOperator.Get());
  EXPECT_TRUE(test::WaitUntil([&] { return !station_->Radio().Playing(); }));
}

TEST_F(RemoteControlTest, HelpReplyListsTheWordsAndSharedWordsRunInTableOrder) {
  StartStation();
  RecordingCommands commands;
  station_->SetTrackCommands(&commands);
  Remote().SetPublisher(&commands);
  auto& icq = station_->Settings().ICQ;
  icq.Chelp.Set(u"?"_s);
  ASSERT_TRUE(SwitchOn());

  // The help word is now "?", so "help" has become ordinary text. One reply for two messages
  // proves it.
  Say({u"help"_s, u"?"_s});
  ASSERT_TRUE(test::WaitUntil([&] { return peer_.sent.size() == 1; }));
  const QString reply =
      u"Вызов справки: ?\nСтарт радио: start\nОстановить радио: stop\nСледующий трек: next\n"
      u"Предыдущий трек: prev\nОтправить на FTP: ftp\nЗагрузить Playlist: playlist\n"
      u"Добавить файл: add"_s;
  EXPECT_EQ(peer_.sent[0].recipient, QString::fromUtf16(kAdmin));
  EXPECT_EQ(peer_.sent[0].charset, 2);
  // The reply shows the current word of each command, which is why its first line ends in "?" and
  // not in "help".
  EXPECT_EQ(peer_.sent[0].text, Ucs2(reply));

  // Four commands now share one word. They are set in the order next, ftp, prev, so the expected
  // next, prev, ftp can't come from the order of assignment; it follows the order of the help
  // reply.
  icq.Cnext.Set(u"go"_s);
  icq.Cftp.Set(u"go"_s);
  icq.Cprev.Set(u"go"_s);
  icq.Chelp.Set(u"go"_s);
  Say({u"go"_s, u"next"_s, u"prev"_s});
  // One entry per command also shows that the old words "next" and "prev" stopped working, as they
  // were sent too.
  EXPECT_EQ(commands.ran, (QStringList{u"next"_s, u"prev"_s, u"ftp"_s}));
  ASSERT_TRUE(test::WaitUntil([&] { return peer_.sent.size() == 2; }));

  // With "Admin ICQ:" empty nobody is obeyed.
  commands.ran.clear();
  icq.AdminUIN.Set(QString());
  Say({u"go"_s});
  // An empty sender equals the empty setting, so a bare comparison would let it through; it must
  // still be ignored.
  Say({u"go"_s}, QString());
  EXPECT_TRUE(commands.ran.isEmpty());
  station_->SetTrackCommands(nullptr);
}

TEST_F(RemoteControlTest, ACommandRunsToItsEndBeforeTheNextMessage) {
  StartStation();
  RecordingCommands commands;
  station_->SetTrackCommands(&commands);
  ASSERT_TRUE(SwitchOn());
  // "start" with an empty playlist opens the warning dialog; "next" arrives while it is open.
  QStringList ranWhileOpen;
  // Runs inside the open dialog: sends "next", spends 300 ms serving events so it can arrive, then
  // copies what has run so far.
  prompt_.whileOpen = [&] {
    peer_.PushMessage(QString::fromUtf16(kAdmin), 0, "next");
    test::WaitUntil([] { return false; }, 300);
    ranWhileOpen = commands.ran;
  };
  Say({u"start"_s});
  ASSERT_EQ(prompt_.calls.size(), 1u);
  EXPECT_EQ(prompt_.calls[0].text, QString::fromUtf16(RadioControl::kEmptyPlaylist));
  // The message was held back while the dialog was open and runs after "start" has finished. Say
  // may return before that, since its count also includes "next", so the following check waits.
  EXPECT_TRUE(ranWhileOpen.isEmpty());
  EXPECT_TRUE(test::WaitUntil([&] { return commands.ran == QStringList{u"next"_s}; }));
  // commands is a local object and the station outlives it, so the pointer is withdrawn first.
  station_->SetTrackCommands(nullptr);
}

TEST_F(RemoteControlTest, AddWordAddsOnlyTracksThePlaylistPlays) {
  StartStation();
  const QString track = dir_.path() + u"/song.mp3"_s;
  MakeTone(track);
  const QString wav = dir_.path() + u"/song.wav"_s;
  MakeTone(wav);
  const QString renamedText = dir_.path() + u"/shadow.mp3"_s;
  test::WriteBytes(renamedText, "root:*:19000:0:99999:7:::\n");
  const QString secret = dir_.path() + u"/shadow"_s;
  test::WriteBytes(secret, "root:*:19000:0:99999:7:::\n");
  ASSERT_TRUE(SwitchOn());
  // Not the add word at all: no reply.
  Say({u"add"_s, u"Add "_s + track, u"add"_s + track});
  // The add word with a path that names no track: refused in a reply each.
  const QStringList refused = {u"add  "_s + track,      u"add "_s + track + u"x"_s,
                               u"add "_s + dir_.path(), u"add "_s + secret,
                               u"add "_s + renamedText, u"add "_s + wav};
  Say(refused);
  EXPECT_EQ(station_->Playlist().Total.Get(), 0);
  ASSERT_TRUE(test::WaitUntil([&] { return peer_.sent.size() == size_t(refused.size()); }));
  for (const auto& reply : peer_.sent) {
    EXPECT_EQ(reply.recipient, QString::fromUtf16(kAdmin));
    EXPECT_EQ(reply.text, QString::fromUtf16(RemoteControl::kNotAdded).toLatin1());
  }
  Say({u"add "_s + track, u"add\t"_s + track});
  EXPECT_EQ(station_->Playlist().Total.Get(), 2);
  test::WaitUntil([] { return false; }, 200);
  EXPECT_EQ(peer_.sent.size(), size_t(refused.size()));  // an added track is not answered
}

TEST_F(RemoteControlTest, EndsOfTheSessionAreReportedAndNotRetried) {
  const struct {
    const char* name;
    std::function<void(test::OscarPeer&)> end;
    QString line;
  } cases[] = {
      {"dropped", [](test::OscarPeer& p) { p.DropBos(); },
       u"ICQ: Error (соединение с сервером разорвано)"_s},
      {"lying length",
       [](test::OscarPeer& p) {
         // Declares a sender of 90 bytes and supplies one.
         p.PushSnac(4, 7, OscarWriter().Bytes("12345678").U16(1).U8(90).Bytes("2").Data());
       },
       u"ICQ: Error (искажённое входящее сообщение)"_s},
  };
  StartStation();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The item stays checked after the server ended the session, until the operator unticks it.
    Remote().Menu.Set(false);
    // Cleared after the unticking above, so the "off" line this may write is not mistaken for part
    // of the new session.
    station_->Report().Clear();
    peer_.authConnections = 0;
    // The station's error count runs on across the cases, so each case is measured from its own
    // starting value.
    const int errors = station_->Stats().ErrorCount;
    ASSERT_TRUE(SwitchOn());
    c.end(peer_);
    ASSERT_TRUE(WaitLine(u"ICQ: Отключено"_s));
    // Leaves 200 ms in which an unwanted new log-in would raise the connection counter.
    test::WaitUntil([] { return false; }, 200);
    EXPECT_EQ(IcqLines(), (QStringList{u"ICQ: Подключено"_s, c.line, u"ICQ: Отключено"_s}));
    EXPECT_EQ(station_->Stats().ErrorCount, errors + 1);
    EXPECT_EQ(peer_.authConnections, 1);
  }
}

// The test never touches the menu item: the start-up option alone must tick it and log in.
TEST_F(RemoteControlTest, CommandLineSwitchTicksTheItemAfterStartUp) {
  StartStation(
      u"[Remote]\r\nHost=127.0.0.1\r\nPort=%1\r\nLoginMethod=xor\r\n"_s.arg(peer_.AuthPort()),
      true);
  EXPECT_TRUE(Remote().Menu.Get());
  ASSERT_TRUE(WaitLine(u"ICQ: Подключено"_s));
  // The section asks for LoginMethod=xor, so the first thing the peer sees shows that the key is
  // honoured.
  EXPECT_EQ(peer_.events.first(), u"xor"_s);
}

}  // namespace
}  // namespace tw
