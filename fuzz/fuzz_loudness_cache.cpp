// LoudnessCache::Load on any file, and the promise of the saved form: what was loaded saves
// and loads back as the same number of entries.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzFile.h"
#include "loudness/LoudnessCache.h"

using namespace tw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString in = fuzz::FuzzInputFile(data, size);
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
