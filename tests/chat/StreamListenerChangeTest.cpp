#include <map>

#include "chat/ListenerServers.h"
#include "stream/ListenerChange.h"
#include "support/ListenerFixture.h"

namespace tw {
namespace {

using namespace Qt::StringLiterals;

// One listener that comes (+) or goes (-), by the id the stream server gave it.
struct Step {
  char sign;
  quint64 id;
  const char* address;  // for '+'
};

struct Case {
  const char* name;
  std::vector<Step> steps;
  QStringList rowAddresses;  // identified chat listeners, checked against the stream's
  bool checkUserList;
  std::vector<std::size_t> splits;  // where the change is cut into batches of the server's
};

// What a station shows after the stream's listeners changed.
struct Outcome {
  QStringList clients;
  int count = 0;
  int peak = 0;
  int listenerCount = 0;
  int reportLines = 0;
  QStringList rows;
  QString caption;

  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  return os << "clients " << o.clients.join(u',').toStdString() << " count " << o.count << " peak "
            << o.peak << " announced " << o.listenerCount << " report lines " << o.reportLines
            << " rows " << o.rows.join(u',').toStdString() << " caption "
            << o.caption.toStdString();
}

// A station of its own per run, so both ways start from the same state.
class StreamStation {
 public:
  explicit StreamStation(const Case& c) {
    station_ = test::MakeStation(dir_.path(), prompt_);
    station_->Start();
    station_->Report().Switch(ReportCategory::ListenersChanged).Set(true);
    L().Options.CheckUserList.Set(c.checkUserList);
    int n = 0;
    for (const QString& address : c.rowAddresses) {
      ListenerConnection row;
      row.Nick = u"n"_s + QString::number(++n);
      row.Address = address;
      L().List().Append(row);
    }
  }
  ListenerServers& L() { return station_->Listeners(); }
  Station& S() { return *station_; }

  Outcome Seen() {
    Outcome o;
    o.clients = L().StreamClientList.Get();
    o.count = station_->Listeners().StreamListeners.Get();
    o.peak = station_->Stats().PeakListeners;
    o.listenerCount = station_->Listeners().ListenerCount.Get();
    o.reportLines = int(station_->Report().Lines().filter(u"Изменение радиослушателей"_s).size());
    for (const ListenerConnection& row : L().List().Rows()) {
      o.rows << row.Nick;
    }
    o.caption = L().PageCaption.Get();
    return o;
  }

 private:
  QTemporaryDir dir_;
  test::RecordingPrompt prompt_;
  std::unique_ptr<Station> station_;
};

// A change of many listeners at once shows what reporting them one at a time, each as the
// whole list, showed: the same list, counts, record, report lines and user-list check.
TEST(StreamListenerChangeTest, BatchesGiveWhatOneListenerAtATimeGave) {
  const Case cases[] = {
      {"connect storm",
       {{'+', 1, "a"}, {'+', 2, "b"}, {'+', 3, "c"}, {'+', 4, "a"}},
       {u"a"_s, u"x"_s, u"c"_s},
       true,
       {}},
      {"churn",
       {{'+', 1, "a"},
        {'+', 2, "b"},
        {'-', 1, ""},
        {'+', 3, "a"},
        {'-', 2, ""},
        {'-', 3, ""},
        {'+', 4, "c"}},
       {u"a"_s, u"b"_s, u"c"_s, u"x"_s},
       true,
       {3}},
      // Emptied between two listeners: the first listener's check drops b's row, the second's
      // drops a's; none runs while nobody listens.
      {"through empty", {{'+', 1, "a"}, {'-', 1, ""}, {'+', 2, "b"}}, {u"a"_s, u"b"_s}, true, {}},
      {"ends empty", {{'+', 1, "a"}, {'-', 1, ""}}, {u"a"_s, u"b"_s}, true, {}},
      {"one address twice", {{'+', 1, "a"}, {'+', 2, "a"}, {'-', 1, ""}}, {u"a"_s}, true, {1}},
      {"check off", {{'+', 1, "a"}, {'-', 1, ""}, {'+', 2, "b"}}, {u"a"_s, u"x"_s}, false, {}},
      {"a storm away",
       {{'+', 1, "a"}, {'+', 2, "b"}, {'+', 3, "c"}, {'-', 3, ""}, {'-', 1, ""}, {'-', 2, ""}},
       {u"c"_s},
       true,
       {3, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One listener at a time, as the whole list after each.
    StreamStation alone(c);
    std::map<quint64, QString> now;
    for (const Step& s : c.steps) {
      if (s.sign == '+') {
        now[s.id] = QString::fromLatin1(s.address);
      } else {
        now.erase(s.id);
      }
      QStringList list;
      for (const auto& [id, address] : now) {
        list << address;
      }
      alone.S().Listeners().StreamListenersChanged(list);
    }
    // As the stream server hands them over: in batches.
    StreamStation batched(c);
    ListenerChange change;
    std::map<quint64, QString> known;
    for (std::size_t i = 0; i <= c.steps.size(); ++i) {
      if (i == c.steps.size() || std::find(c.splits.begin(), c.splits.end(), i) != c.splits.end()) {
        batched.S().Listeners().ApplyStreamListenerChange(change);
        change = ListenerChange();
      }
      if (i == c.steps.size()) {
        break;
      }
      const Step& s = c.steps[i];
      if (s.sign == '+') {
        known[s.id] = QString::fromLatin1(s.address);
      }
      change.entries.push_back({s.id, known[s.id], s.sign == '+'});
    }
    EXPECT_EQ(batched.Seen(), alone.Seen());
  }
}

// A listener the station does not know going (one reported before a list was set as a
// whole) changes nothing and reports nothing.
TEST(StreamListenerChangeTest, AnUnknownListenerGoingChangesNothing) {
  const Case none{"unknown", {}, {u"a"_s}, true, {}};
  StreamStation station(none);
  station.S().Listeners().ApplyStreamListenerChange({{{1, u"a"_s, true}}});
  const Outcome before = station.Seen();
  station.S().Listeners().ApplyStreamListenerChange({{{7, u"a"_s, false}}});
  EXPECT_EQ(station.Seen(), before);
}

}  // namespace
}  // namespace tw
