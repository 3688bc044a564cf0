// The main thread's cost of a storm of stream listeners as the stream server hands them over
// (one change per wake-up of the main thread, B listeners each): N listeners come, then all
// go, with the report's category on and the user-list check over R identified chat
// listeners; and the same for N/3 listeners. The main thread's CPU time (best of three) must
// grow no faster than the listeners: the RESULT line sets its growth beside theirs (3).
// Usage: bench_listener_changes [N [R [B]]]
#include <time.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <limits>

#include "chat/ListenerServers.h"
#include "station/HeadlessPrompt.h"
#include "station/Station.h"

namespace {

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

std::unique_ptr<tw::Station> MakeStation(const QString& folder, tw::OperatorPrompt& prompt,
                                         int rows) {
  tw::StationOptions options;
  options.folder = folder;
  options.keyFolder = folder + QStringLiteral("/keys");
  auto station = std::make_unique<tw::Station>(options, prompt);
  station->Start();
  station->Report().Switch(tw::ReportCategory::ListenersChanged).Set(true);
  station->Listeners().Options.CheckUserList.Set(true);
  for (int i = 0; i < rows; ++i) {
    tw::ListenerConnection row;
    row.Nick = QStringLiteral("n%1").arg(i);
    row.Address = QStringLiteral("10.1.%1.%2").arg(i / 250).arg(i % 250 + 1);
    station->Listeners().List().Append(row);
  }
  return station;
}

QString Address(int i) {
  return QStringLiteral("10.1.%1.%2").arg(i / 250).arg(i % 250 + 1);
}

}  // namespace

// The main thread's CPU seconds for one storm of n listeners.
double Storm(int n, int rows, int batch) {
  tw::HeadlessPrompt prompt;
  double best = std::numeric_limits<double>::max();
  for (int round = 0; round < 3; ++round) {
    QTemporaryDir dir;
    auto station = MakeStation(dir.path(), prompt, rows);
    const double start = ThreadSeconds();
    tw::ListenerChange change;
    const auto flush = [&] {
      station->Listeners().ApplyStreamListenerChange(change);
      change.entries.clear();
    };
    for (int i = 0; i < 2 * n; ++i) {
      const int who = i < n ? i : i - n;
      change.entries.push_back({quint64(who + 1), Address(who), i < n});
      if (int(change.entries.size()) == batch) {
        flush();
      }
    }
    flush();
    best = std::min(best, ThreadSeconds() - start);
  }
  return best;
}

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  const int n = args.size() > 1 ? args[1].toInt() : 15000;
  const int rows = args.size() > 2 ? args[2].toInt() : 1000;
  const int batch = std::max(1, args.size() > 3 ? args[3].toInt() : 256);
  QTextStream out(stdout);
  const double third = Storm(n / 3, rows, batch);
  const double all = Storm(n, rows, batch);
  out << "identified rows " << rows << ", batch " << batch << "\n";
  out << "main thread CPU, " << n / 3 << " listeners in and out: " << third << " s\n";
  out << "main thread CPU, " << n << " listeners in and out: " << all << " s\n";
  out << "RESULT listener_storm_cpu_growth ours=" << all / third
      << " peer=3 ratio=" << all / third / 3 << "\n";
  return 0;
}
