// Adding 10,000 real MP3 files with ID3v2 tags through the playlist's AddFile, against a bare
// loop doing the same TagLib reads of the same files in the same run (processor time of the
// thread, best of interleaved rounds; goal at most 1.05), the resident memory per entry, and
// the time of the sort and the random order over those entries: until the table holds the
// new order (one change of the model; goal under 50 ms), and the whole command with the
// re-read of every row's tags. Ends with RESULT playlist_add_10k and playlist_sort_10k.
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <limits>
#include <vector>

#include "BareTagLoop.h"
#include "TaggedMp3s.h"
#include "ThreadCpuTimer.h"
#include "playlist/Playlist.h"
#include "station/HeadlessPrompt.h"
#include "station/Station.h"

namespace {

constexpr int kFiles = 10000;
// Each timed loop runs this often, the two interleaved so that both meet the same machine
// (page cache, clock, neighbours); the best run of each counts, and the median of the
// round-by-round ratios is printed beside it.
constexpr int kRounds = 11;

QTextStream& Out() {
  static QTextStream out(stdout);
  return out;
}

long ResidentBytes() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) {
    return 0;
  }
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLong() * sysconf(_SC_PAGESIZE) : 0;
}

// The bare loop: the reads AddFile makes with the default columns (the ID3v2 frames of the
// title), straight on TagLib.
qint64 BareLoop(const QStringList& paths, int& checksum) {
  tw::bench::ThreadCpuTimer timer;
  tw::bench::ReadTagsBare(paths, checksum);
  return timer.nsecsElapsed();
}

qint64 AddLoop(tw::Station& station, const QStringList& paths) {
  tw::Playlist& playlist = station.Playlist();
  playlist.Table().Clear();
  station.Report().Clear();
  tw::bench::ThreadCpuTimer timer;
  for (const QString& path : paths) {
    playlist.AddFile(path);
  }
  return timer.nsecsElapsed();
}

double Ms(qint64 ns) {
  return static_cast<double>(ns) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  QElapsedTimer timer;
  timer.start();
  const QStringList paths = tw::bench::MakeTaggedMp3s(dir.path(), kFiles);
  if (paths.size() != kFiles) {
    Out() << "ffmpeg failed\n";
    return 1;
  }
  Out() << "generated " << kFiles << " MP3 files in " << Ms(timer.nsecsElapsed()) << " ms\n";

  tw::HeadlessPrompt prompt;
  tw::StationOptions options;
  options.folder = dir.path();
  options.keyFolder = dir.path() + QStringLiteral("/keys");
  options.headless = true;
  tw::Station station(options, prompt);

  int checksum = 0;
  BareLoop(paths, checksum);  // warm the page cache for both
  const long before = ResidentBytes();
  const qint64 firstAdd = AddLoop(station, paths);
  const long after = ResidentBytes();
  // Each round: the bare loop, AddFile, and AddFile with its report line switched off (what
  // the report's entry, its time prefix above all, costs of the figure).
  qint64 bestBare = BareLoop(paths, checksum);
  qint64 bestAdd = firstAdd;
  qint64 bestQuiet = std::numeric_limits<qint64>::max();
  std::vector<double> ratios{static_cast<double>(firstAdd) / static_cast<double>(bestBare)};
  for (int round = 1; round < kRounds; ++round) {
    const qint64 bare = BareLoop(paths, checksum);
    const qint64 add = AddLoop(station, paths);
    station.Report().Switch(tw::ReportCategory::TrackAdded).Set(false);
    bestQuiet = std::min(bestQuiet, AddLoop(station, paths));
    station.Report().Switch(tw::ReportCategory::TrackAdded).Set(true);
    bestBare = std::min(bestBare, bare);
    bestAdd = std::min(bestAdd, add);
    ratios.push_back(static_cast<double>(add) / static_cast<double>(bare));
  }
  std::sort(ratios.begin(), ratios.end());
  Out() << "processor time of this thread, best of " << kRounds << " rounds each:\n";
  Out() << "bare TagLib loop: " << Ms(bestBare) << " ms (" << Ms(bestBare) * 1000.0 / kFiles
        << " us per file)\n";
  Out() << "AddFile loop:     " << Ms(bestAdd) << " ms (" << Ms(bestAdd) * 1000.0 / kFiles
        << " us per file)\n";
  Out() << "ratio AddFile / bare: " << static_cast<double>(bestAdd) / static_cast<double>(bestBare)
        << " best against best, " << ratios[ratios.size() / 2]
        << " median of rounds (goal <= 1.05)\n";
  Out() << "AddFile without its report line: " << Ms(bestQuiet) << " ms, ratio "
        << static_cast<double>(bestQuiet) / static_cast<double>(bestBare) << "\n";
  Out() << "resident memory per entry (row, player list path, report line): "
        << static_cast<double>(after - before) / kFiles << " bytes\n";

  // The sort: the new order reaches the table in one reset, then every row's tags are read
  // again (each row keeps its rating, its title follows the rebuilding rule).
  tw::PlaylistTable& table = station.Playlist().Table();
  tw::bench::ThreadCpuTimer cpu;
  qint64 orderedNs = 0;
  const QMetaObject::Connection ordered = QObject::connect(&table, &QAbstractItemModel::modelReset,
                                                           [&] { orderedNs = cpu.nsecsElapsed(); });
  cpu.restart();
  station.Playlist().SortByFile();
  const qint64 sortNs = cpu.nsecsElapsed();
  QObject::disconnect(ordered);
  Out() << "sort of " << table.Count() << " entries: new order in the table after " << Ms(orderedNs)
        << " ms (goal < 50), with every row's tags read again " << Ms(sortNs) << " ms\n";
  cpu.restart();
  station.Playlist().RandomOrder();
  Out() << "random order of " << table.Count()
        << " entries (tags read again): " << Ms(cpu.nsecsElapsed()) << " ms\n";
  Out() << "RESULT playlist_add_10k ours=" << static_cast<double>(bestAdd) / 1e9
        << " peer=" << static_cast<double>(bestBare) / 1e9
        << " ratio=" << static_cast<double>(bestAdd) / static_cast<double>(bestBare) << "\n";
  Out() << "RESULT playlist_sort_10k ours=" << Ms(orderedNs) << "\n";
  Out() << "(processor time of this thread; checksum " << checksum << ")\n";
  return 0;
}
