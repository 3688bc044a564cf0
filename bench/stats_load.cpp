// The statistics page's history load over a year of minutes: 525,600 listener lines in twelve
// monthly files and a play every four minutes (131,400 plays), made by the station's own
// writer. Times the whole year read into one chart (the strictest case: every line parsed) and
// each period the page offers (24 h, 7 d, 30 d, read as the page reads them, from the files
// that cover them). The peer is awk folding the same listener lines into daily peaks and
// listener-minutes (no date parsing, no plays): the floor for a pass over the same bytes.
// Each figure is the best of several rounds. Usage: bench_stats_load
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimeZone>
#include <algorithm>
#include <limits>

#include "stats/AudienceCounts.h"
#include "stats/Clock.h"
#include "stats/HistoryLoader.h"
#include "stats/HistoryPeriod.h"
#include "stats/StatsRecorder.h"

namespace {

constexpr int kRounds = 5;
constexpr int kYearMinutes = 365 * 24 * 60;

QTextStream& Out() {
  static QTextStream out(stdout);
  return out;
}

class StepClock : public tw::Clock {
 public:
  QDateTime Now() const override { return now; }
  QDateTime now;
};

class WaveCounts : public tw::AudienceCounts {
 public:
  tw::ListenerSample Counts() const override { return counts; }
  tw::ListenerSample counts;
};

template <typename F>
double Best(F run) {
  double best = std::numeric_limits<double>::max();
  for (int i = 0; i < kRounds; ++i) {
    QElapsedTimer timer;
    timer.start();
    run();
    best = std::min(best, double(timer.nsecsElapsed()) / 1e9);
  }
  return best;
}

void Result(const char* figure, double ours, double peer) {
  Out() << "RESULT " << figure << " ours=" << QString::number(ours, 'f', 4);
  if (peer > 0) {
    Out() << " peer=" << QString::number(peer, 'f', 4)
          << " ratio=" << QString::number(ours / peer, 'f', 2);
  }
  Out() << "\n";
  Out().flush();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  StepClock clock;
  WaveCounts counts;
  clock.now = QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone(3 * 3600));
  {
    tw::StatsRecorder recorder(clock, dir.path(), counts);
    for (int minute = 0; minute < kYearMinutes; ++minute) {
      // A day's wave of listeners with some noise of its own.
      const int hour = (minute / 60) % 24;
      counts.counts = {0, 5 + (hour > 12 ? 24 - hour : hour), minute % 3, 3 + minute % 5,
                       2 + minute % 4};
      recorder.Sample();
      if (minute % 4 == 0) {
        recorder.TrackStarted(QStringLiteral("Track %1").arg(minute % 997),
                              QStringLiteral("/music/track-%1.mp3").arg(minute % 997));
      }
      clock.now = clock.now.addSecs(60);
    }
    recorder.AirEnded();
  }
  const QString stats = dir.filePath(QStringLiteral("stats"));
  const qint64 to = clock.now.toSecsSinceEpoch();

  std::size_t points = 0;
  const double year = Best([&] {
    points =
        tw::HistoryLoader::Compute(stats, to - qint64(kYearMinutes) * 60, to, 86400).points.size();
  });
  Out() << "year: " << points << " daily points from " << kYearMinutes << " lines\n";

  // The peer over the same listener lines.
  const QString script = QStringLiteral(
      "FNR > 1 { d = substr($1, 1, 10); s = $2 + $3; m += s; if (s > p[d]) p[d] = s } "
      "END { n = 0; for (d in p) n++; print n, m }");
  QStringList files;
  for (int month = 1; month <= 12; ++month) {
    files << dir.filePath(
        QStringLiteral("stats/listeners-2026-%1.csv").arg(month, 2, 10, QLatin1Char('0')));
  }
  QString peerOut;
  const double peer = Best([&] {
    QProcess awk;
    awk.start(QStringLiteral("awk"), QStringList{QStringLiteral("-F,"), script} + files);
    awk.waitForFinished(-1);
    peerOut = QString::fromUtf8(awk.readAllStandardOutput()).trimmed();
  });
  Out() << "awk: " << peerOut << "\n";
  Result("stats_year_load", year, peer);

  struct Period {
    const char* figure;
    tw::HistoryPeriod period;
  };
  for (const Period& p : {Period{"stats_day_load", tw::HistoryPeriod::Day},
                          Period{"stats_week_load", tw::HistoryPeriod::Week},
                          Period{"stats_month_load", tw::HistoryPeriod::Month}}) {
    const tw::HistorySpan span = tw::SpanOf(p.period);
    const double seconds =
        Best([&] { tw::HistoryLoader::Compute(stats, to - span.seconds, to, span.bucket); });
    Result(p.figure, seconds, 0);
  }
  return 0;
}
