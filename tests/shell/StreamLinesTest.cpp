#include <gtest/gtest.h>

#include <QDateTime>
#include <QListWidget>
#include <QTemporaryDir>
#include <memory>

#include "chat/ListenerServers.h"
#include "shell/ListenersPage.h"
#include "station/Station.h"
#include "stream/ListenerDetails.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

namespace tw {
namespace {

using namespace Qt::StringLiterals;

// Memo1 follows the stream's listeners line by line as they come and go in changes of many,
// duplicates and all, and refills when the list is set as a whole.
TEST(StreamLinesTest, Memo1FollowsChangesOfManyListeners) {
  QTemporaryDir dir;
  test::RecordingPrompt prompt;
  auto station = test::MakeStation(dir.path(), prompt);
  station->Start();
  station->Listeners().ApplyStreamListenerChange({{{1, u"10.0.0.1"_s, true}}});
  ListenersPage page(*station);  // opened with a listener already there
  auto* memo = page.findChild<QListWidget*>(u"Memo1"_s);
  ASSERT_TRUE(memo);
  const auto lines = [memo] {
    QStringList shown;
    for (int i = 0; i < memo->count(); ++i) {
      shown << memo->item(i)->text();
    }
    return shown;
  };
  EXPECT_EQ(lines(), QStringList{u"10.0.0.1"_s});

  const std::vector<ListenerChange> changes = {
      {{{2, u"10.0.0.2"_s, true}, {3, u"10.0.0.2"_s, true}, {4, u"10.0.0.4"_s, true}}},
      {{{3, u"10.0.0.2"_s, false}, {5, u"10.0.0.5"_s, true}, {1, u"10.0.0.1"_s, false}}},
      {{{9, u"10.0.0.9"_s, false}}},  // not known: nothing changes
      {{{6, u"10.0.0.6"_s, true}, {6, u"10.0.0.6"_s, false}}},
  };
  for (const ListenerChange& change : changes) {
    station->Listeners().ApplyStreamListenerChange(change);
    EXPECT_EQ(lines(), station->Listeners().StreamClientList.Get());
  }
  EXPECT_EQ(lines(), (QStringList{u"10.0.0.2"_s, u"10.0.0.4"_s, u"10.0.0.5"_s}));

  station->Listeners().StreamListenersChanged({u"a"_s, u"b"_s});
  EXPECT_EQ(lines(), (QStringList{u"a"_s, u"b"_s}));
  station->Listeners().ApplyStreamListenerChange({{{7, u"c"_s, true}}});
  EXPECT_EQ(lines(), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
}

// Each stream listener's line tells, as its tool tip, since when it listens, what it has been
// sent as of the moment the tip is shown, its player and its format; whether the page was
// opened before or after it came.
TEST(StreamLinesTest, EachLinesToolTipTellsItsListenerAsItIsNow) {
  QTemporaryDir dir;
  test::RecordingPrompt prompt;
  auto station = test::MakeStation(dir.path(), prompt);
  station->Start();
  const auto details = [](const QString& agent, const QString& format) {
    auto d = std::make_shared<ListenerDetails>();
    d->since = QDateTime(QDate(2027, 1, 1), QTime(21, 30, 5));
    d->userAgent = agent;
    d->format = format;
    return d;
  };
  const auto first = details(u"NSPlayer/12.0"_s, u"WMA"_s);
  const auto second = details(QString(), u"MP3"_s);
  station->Listeners().ApplyStreamListenerChange({{{1, u"10.0.0.1"_s, true, first}}});
  ListenersPage page(*station);
  station->Listeners().ApplyStreamListenerChange(
      {{{2, u"10.0.0.2"_s, true, second}, {3, u"10.0.0.3"_s, true}}});
  auto* memo = page.findChild<QListWidget*>(u"Memo1"_s);
  ASSERT_TRUE(memo);
  ASSERT_EQ(memo->count(), 3);
  const auto tip = [memo](int row) { return memo->item(row)->data(Qt::ToolTipRole).toString(); };

  const struct {
    quint64 bytes;
    const char16_t* shown;
  } sent[] = {
      {0, u"0 байт"},
      {1023, u"1\u00A0023 байт"},  // the Russian digit group mark, which never breaks
      {1536, u"1,5 КБ"},
      {quint64(5) << 20, u"5,0 МБ"},
      {(quint64(3) << 30) + (quint64(512) << 20), u"3,5 ГБ"},
  };
  for (const auto& s : sent) {
    first->bytesSent.store(s.bytes);  // as the server thread stores it
    EXPECT_EQ(tip(0),
              QString(u"Подключен: 01.01.2027 21:30:05\nОтправлено: "_s +
                      QString::fromUtf16(s.shown) + u"\nПлеер: NSPlayer/12.0\nФормат: WMA"_s));
  }
  EXPECT_EQ(tip(1), u"Подключен: 01.01.2027 21:30:05\nОтправлено: 0 байт\nПлеер: —\nФормат: MP3"_s);
  EXPECT_TRUE(tip(2).isEmpty());  // told nothing of: no tip

  station->Listeners().ApplyStreamListenerChange({{{1, u"10.0.0.1"_s, false}}});
  EXPECT_EQ(station->Listeners().StreamClientList.Details(1), nullptr);
  EXPECT_EQ(station->Listeners().StreamClientList.Details(2), second);
}

}  // namespace
}  // namespace tw
