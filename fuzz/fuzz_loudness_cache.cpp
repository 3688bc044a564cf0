// LoudnessCache::Load on any file, and the promise of the saved form: what was loaded saves
// and loads back as the same number of entries.

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "loudness/LoudnessCache.h"

using namespace tw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  static QTemporaryDir dir;
  const QString in = dir.path() + QStringLiteral("/in.dat");
  {
    QFile file(in);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      std::abort();
    }
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
  LoudnessCache cache(in);
  if (!cache.Load() || cache.Count() > LoudnessCache::kMaxEntries) {
    std::abort();
  }
  // A change forces the save; the entry added is counted on both sides.
  cache.Put(QStringLiteral("/fuzz/extra.mp3"), {1, 1}, {-20, -1});
  LoudnessCache saved(in);
  if (!cache.Save().ok() || !saved.Load() || saved.Count() != cache.Count()) {
    std::abort();
  }
  return 0;
}
