#include <gtest/gtest.h>

#include <QListWidget>
#include <QTemporaryDir>

#include "chat/ListenerServers.h"
#include "shell/ListenersPage.h"
#include "station/Station.h"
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

}  // namespace
}  // namespace tw
