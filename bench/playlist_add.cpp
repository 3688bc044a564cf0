// Adding 10,000 real MP3 files with ID3v2 tags through the playlist's AddFile, against a bare
// loop doing the same TagLib reads of the same files in the same run. Prints the ratio (goal
// at most 1.2), the resident memory per entry, and the time of the sort and the random order
// over those entries.
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

#include <time.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <limits>
#include <vector>

#include "BareTagLoop.h"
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

TagLib::String Text(const QString& s) {
  const QByteArray utf8 = s.toUtf8();
  return TagLib::String(utf8.constData(), TagLib::String::UTF8);
}

// One second of tone encoded once by ffmpeg, copied kFiles times, each copy given its own
// ID3v2.3 tag by TagLib.
QStringList MakeFiles(const QString& folder) {
  const QString base = folder + QStringLiteral("/base.mp3");
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"),
               {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"),
                QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                QStringLiteral("-i"), QStringLiteral("sine=f=440:d=1"), QStringLiteral("-ac"),
                QStringLiteral("1"), QStringLiteral("-b:a"), QStringLiteral("32k"),
                QStringLiteral("-write_id3v2"), QStringLiteral("0"), base});
  if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
    Out() << "ffmpeg failed\n";
    return {};
  }
  QStringList paths;
  for (int i = 0; i < kFiles; ++i) {
    const QString path = folder + QStringLiteral("/%1/track%2.mp3").arg(i / 1000).arg(i);
    if (i % 1000 == 0) {
      QDir().mkpath(folder + QStringLiteral("/%1").arg(i / 1000));
    }
    QFile::copy(base, path);
    const QByteArray name = QFile::encodeName(path);
    TagLib::MPEG::File file(name.constData(), false);
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
    tag->setTitle(Text(QStringLiteral("Песня номер %1").arg(i)));
    tag->setArtist(Text(QStringLiteral("Исполнитель %1").arg(i % 97)));
    tag->setAlbum(Text(QStringLiteral("Альбом %1").arg(i % 13)));
    tag->setYear(1990 + static_cast<unsigned>(i % 30));
    file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v3);
    paths << path;
  }
  return paths;
}

// The time this thread spent on the processor: on a shared machine the neighbours' load moves
// wall-clock figures by tens of per cent, this one hardly.
class CpuTimer {
 public:
  CpuTimer() : start_(Now()) {}
  qint64 nsecsElapsed() const { return Now() - start_; }

 private:
  static qint64 Now() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<qint64>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
  }
  qint64 start_;
};

// The bare loop: the reads AddFile makes with the default columns (the ID3v2 frames of the
// title), straight on TagLib.
qint64 BareLoop(const QStringList& paths, int& checksum) {
  CpuTimer timer;
  tw::bench::ReadTagsBare(paths, checksum);
  return timer.nsecsElapsed();
}

qint64 AddLoop(tw::Station& station, const QStringList& paths) {
  tw::Playlist& playlist = station.Playlist();
  playlist.Table().Clear();
  station.Report().Clear();
  CpuTimer timer;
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
  const QStringList paths = MakeFiles(dir.path());
  if (paths.size() != kFiles) {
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
        << " median of rounds (goal <= 1.2)\n";
  Out() << "AddFile without its report line: " << Ms(bestQuiet) << " ms, ratio "
        << static_cast<double>(bestQuiet) / static_cast<double>(bestBare) << "\n";
  Out() << "resident memory per entry (row, player list path, report line): "
        << static_cast<double>(after - before) / kFiles << " bytes\n";

  timer.restart();
  station.Playlist().SortByFile();
  Out() << "sort of " << station.Playlist().Table().Count()
        << " entries: " << Ms(timer.nsecsElapsed()) << " ms\n";
  timer.restart();
  station.Playlist().RandomOrder();
  Out() << "random order of " << station.Playlist().Table().Count()
        << " entries: " << Ms(timer.nsecsElapsed()) << " ms\n";
  Out() << "(checksum " << checksum << ")\n";
  return 0;
}
