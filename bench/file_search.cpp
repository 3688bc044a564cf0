// The file search over a large tree (make_tree.py: 100,000 files, 10,000 "*.mp3" without case):
// with "Не читать ID3 теги" on against `find ROOT -iname '*.mp3'`, with the longest pause of
// the main event loop meanwhile (a 1 ms timer's lateness); then, the matches given ID3v2 tags,
// the search with tags read against a bare TagLib loop over the same files, by wall time and
// by processor time (the search reads tags on several threads, the bare loop on one: the
// processor time is the fair comparison of the work). Each figure is the best of several
// interleaved rounds, so both sides meet the same page cache and neighbours.
// Usage: bench_file_search ROOT
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <limits>

#include "BareTagLoop.h"
#include "CpuSeconds.h"
#include "files/FileSearch.h"
#include "station/HeadlessPrompt.h"
#include "station/Station.h"

namespace {

constexpr int kRounds = 5;

QTextStream& Out() {
  static QTextStream out(stdout);
  return out;
}

double Seconds(qint64 ns) {
  return static_cast<double>(ns) / 1e9;
}

struct SearchRun {
  qint64 ns = 0;
  double cpu = 0;  // seconds of processor time of the whole process: the walk's and the
                   // tag readers' threads as well as the main thread
  qint64 longestPauseNs = 0;
  int rows = 0;
};

// One search from "Начать поиск" to its summary, with a 1 ms timer watching the event loop.
SearchRun Search(tw::Station& station) {
  tw::FileSearch& search = station.Search();
  SearchRun run;
  QElapsedTimer clock;
  QElapsedTimer sinceTick;
  QTimer watch;
  watch.setTimerType(Qt::PreciseTimer);
  watch.setInterval(1);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    run.longestPauseNs = std::max(run.longestPauseNs, sinceTick.nsecsElapsed() - 1000000);
    sinceTick.restart();
  });
  bool ended = false;
  const QMetaObject::Connection done =
      QObject::connect(&search, &tw::FileSearch::SearchEnded, [&] { ended = true; });
  const double cpuBefore = CpuSeconds(RUSAGE_SELF);
  clock.start();
  sinceTick.start();
  watch.start();
  search.Start();
  while (!ended) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  run.ns = clock.nsecsElapsed();
  run.cpu = CpuSeconds(RUSAGE_SELF) - cpuBefore;
  watch.stop();
  QObject::disconnect(done);
  run.rows = search.Table().Count();
  return run;
}

qint64 Find(const QString& root, int& count) {
  QElapsedTimer clock;
  clock.start();
  QProcess find;
  find.start(QStringLiteral("find"), {root, QStringLiteral("-iname"), QStringLiteral("*.mp3")});
  find.waitForFinished(-1);
  const qint64 ns = clock.nsecsElapsed();
  count = static_cast<int>(find.readAllStandardOutput().count('\n'));
  return ns;
}

// A small ID3v2.3 tag (artist, title) and a little padding in place of each match's bytes.
void TagMatches(const QStringList& paths) {
  int n = 0;
  for (const QString& path : paths) {
    const QByteArray name = QFile::encodeName(path);
    TagLib::MPEG::File file(name.constData(), false);
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
    tag->setArtist(TagLib::String("Artist ") + TagLib::String::number(n % 97));
    tag->setTitle(TagLib::String("Song ") + TagLib::String::number(n));
    file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v3);
    ++n;
  }
}

qint64 BareTags(const QStringList& paths, int& checksum) {
  QElapsedTimer clock;
  clock.start();
  tw::bench::ReadTagsBare(paths, checksum);
  return clock.nsecsElapsed();
}

struct Rounds {
  qint64 ours = std::numeric_limits<qint64>::max();
  qint64 peer = std::numeric_limits<qint64>::max();
  double oursCpu = std::numeric_limits<double>::max();
  double peerCpu = std::numeric_limits<double>::max();
  qint64 longestPause = 0;
  int rows = 0;
};

// The peer and our search in turn, kRounds times; the best of each, by wall time and by
// processor time (the peer's: of this process, or of its child for the find command).
Rounds Interleaved(tw::Station& station, const std::function<qint64()>& peer, int peerWho) {
  Rounds best;
  for (int round = 0; round < kRounds; ++round) {
    const double peerBefore = CpuSeconds(peerWho);
    best.peer = std::min(best.peer, peer());
    best.peerCpu = std::min(best.peerCpu, CpuSeconds(peerWho) - peerBefore);
    const SearchRun run = Search(station);
    best.ours = std::min(best.ours, run.ns);
    best.oursCpu = std::min(best.oursCpu, run.cpu);
    best.longestPause = std::max(best.longestPause, run.longestPauseNs);
    best.rows = run.rows;
  }
  return best;
}

void Result(const char* figure, qint64 ours, qint64 peer) {
  Out() << "RESULT " << figure << " ours=" << Qt::fixed << qSetRealNumberPrecision(3)
        << Seconds(ours) << " peer=" << Seconds(peer)
        << " ratio=" << static_cast<double>(ours) / static_cast<double>(peer) << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) {
    Out() << "usage: bench_file_search ROOT\n";
    return 2;
  }
  const QString root = QString::fromLocal8Bit(argv[1]);
  QTemporaryDir home;
  tw::HeadlessPrompt prompt;
  tw::StationOptions options;
  options.folder = home.path();
  options.keyFolder = home.path() + QStringLiteral("/keys");
  options.headless = true;
  tw::Station station(options, prompt);
  tw::StationSettings::SearchSection& settings = station.Settings().Search;
  settings.Path.Set(root);
  settings.SearchText.Set(QStringLiteral("*.mp3"));
  settings.DontReadID3.Set(true);

  int found = 0;
  Find(root, found);  // both meet a warm page cache
  Search(station);
  const Rounds plain = Interleaved(
      station, [&] { return Find(root, found); }, RUSAGE_CHILDREN);
  Out() << "find: " << found << " matches, best " << Seconds(plain.peer)
        << " s; search: " << plain.rows << " rows, best " << Seconds(plain.ours)
        << " s (goal: ratio <= 1.25, 0.8 x find's speed)\n";

  QStringList matches;
  for (int i = 0; i < station.Search().Table().Count(); ++i) {
    matches.append(station.Search().Table().Row(i).path);
  }
  TagMatches(matches);
  settings.DontReadID3.Set(false);
  int checksum = 0;
  BareTags(matches, checksum);
  Search(station);
  const Rounds tagged = Interleaved(
      station, [&] { return BareTags(matches, checksum); }, RUSAGE_SELF);
  const qint64 longestPause = std::max(plain.longestPause, tagged.longestPause);
  Out() << "with tags: " << tagged.rows << " rows (" << station.Search().Table().Row(0).title
        << " ...), best " << Seconds(tagged.ours) << " s, bare loop best " << Seconds(tagged.peer)
        << " s; " << static_cast<double>(matches.size()) / Seconds(tagged.ours)
        << " files/s against the bare loop's "
        << static_cast<double>(matches.size()) / Seconds(tagged.peer) << " (goal: ratio <= 1.2)\n";
  Out() << "processor time, best of each: search without tags " << plain.oursCpu << " s, find "
        << plain.peerCpu << " s; search with tags " << tagged.oursCpu
        << " s on its threads together, bare loop " << tagged.peerCpu
        << " s on one (goal: ratio <= 1.1)\n";
  Out() << "longest pause of the event loop during the searches: "
        << static_cast<double>(longestPause) / 1e6 << " ms (goal <= 50)\n";

  Result("search_100k_no_tags", plain.ours, plain.peer);
  Out() << "RESULT search_pause_ms ours=" << static_cast<double>(longestPause) / 1e6 << "\n";
  Result("search_100k_tags", tagged.ours, tagged.peer);
  Out() << "RESULT search_100k_tags_cpu ours=" << tagged.oursCpu << " peer=" << tagged.peerCpu
        << " ratio=" << tagged.oursCpu / tagged.peerCpu << "\n";
  return checksum == -1 ? 1 : 0;
}
