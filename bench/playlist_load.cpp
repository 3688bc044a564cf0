// Loading a playlist.txt of 20,000 tagged MP3 files ("Загрузить недавний плейлист") with a table
// view showing the playlist, until the table holds every row and the view has caught up,
// against a bare TagLib loop over the same files in the same run. Processor time of the main
// thread (where the view paints too) and wall time, best of interleaved rounds; the ratio is
// taken on processor time, which a busy machine moves far less. Goal: ratio at most 2.
// Ends with RESULT playlist_load_20k.
#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <limits>

#include "BareTagLoop.h"
#include "TaggedMp3s.h"
#include "ThreadCpuTimer.h"
#include "platform/text/LineFile.h"
#include "playlist/ListLine.h"
#include "playlist/Playlist.h"
#include "station/HeadlessPrompt.h"
#include "station/Station.h"

namespace {

constexpr int kFiles = 20000;
constexpr int kRounds = 3;

QTextStream& Out() {
  static QTextStream out(stdout);
  return out;
}

struct Took {
  qint64 cpu = std::numeric_limits<qint64>::max();
  qint64 wall = std::numeric_limits<qint64>::max();
  void Best(qint64 c, qint64 w) {
    cpu = std::min(cpu, c);
    wall = std::min(wall, w);
  }
};

double Seconds(qint64 ns) {
  return static_cast<double>(ns) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  QTemporaryDir dir;
  const QStringList paths =
      tw::bench::MakeTaggedMp3s(dir.path() + QStringLiteral("/files"), kFiles);
  if (paths.size() != kFiles) {
    Out() << "ffmpeg failed\n";
    return 1;
  }
  QStringList lines;
  for (const QString& path : paths) {
    lines << tw::ListLine::Format(path, QStringLiteral("0"));
  }
  if (!tw::LineFile::WriteList(dir.path() + QStringLiteral("/playlist.txt"), lines)) {
    return 1;
  }

  tw::HeadlessPrompt prompt;
  tw::StationOptions options;
  options.folder = dir.path();
  options.keyFolder = dir.path() + QStringLiteral("/keys");
  options.headless = true;
  tw::Station station(options, prompt);
  tw::Playlist& playlist = station.Playlist();
  QTableView view;
  view.setModel(&playlist.Table());
  view.resize(1366, 700);
  view.show();
  QCoreApplication::processEvents();

  int checksum = 0;
  tw::bench::ReadTagsBare(paths, checksum);  // both meet a warm page cache
  Took bare;
  Took load;
  int rows = 0;
  for (int round = 0; round < kRounds; ++round) {
    tw::bench::ThreadCpuTimer cpu;
    QElapsedTimer wall;
    wall.start();
    tw::bench::ReadTagsBare(paths, checksum);
    bare.Best(cpu.nsecsElapsed(), wall.nsecsElapsed());

    playlist.Table().Clear();
    station.Report().Clear();
    QCoreApplication::processEvents();
    cpu.restart();
    wall.restart();
    playlist.LoadDefaultPlaylist();
    QCoreApplication::processEvents();  // the view's last repaint
    load.Best(cpu.nsecsElapsed(), wall.nsecsElapsed());
    rows = playlist.Table().Count();
  }
  Out() << "load of " << rows << " rows with the view: " << Seconds(load.cpu) << " s processor, "
        << Seconds(load.wall) << " s wall; bare TagLib loop " << Seconds(bare.cpu)
        << " s processor, " << Seconds(bare.wall) << " s wall (best of " << kRounds
        << "; goal: ratio <= 2)\n";
  Out() << "RESULT playlist_load_20k ours=" << Seconds(load.cpu) << " peer=" << Seconds(bare.cpu)
        << " ratio=" << static_cast<double>(load.cpu) / static_cast<double>(bare.cpu) << "\n";
  return rows == kFiles && checksum != -1 ? 0 : 1;
}
