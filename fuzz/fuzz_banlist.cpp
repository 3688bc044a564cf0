// LoadBanList on any file, and the promise of the saved form: every row saved loads back as
// one row with the same fields.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzFile.h"
#include "banlist/BanList.h"

using namespace tw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString in = fuzz::FuzzInputFile(data, size);
  const QString out = fuzz::FuzzPath(QStringLiteral("out.dat"));
  BanList list;
  list.LoadBanList(in);
  if (!list.SaveBanList(out)) {
    std::abort();
  }
  BanList again;
  again.LoadBanList(out);
  if (again.Count() != list.Count()) {
    std::abort();
  }
  for (int i = 0; i < list.Count(); ++i) {
    // Loaded fields hold no "|" and no line break, so saving keeps them, every byte included.
    if (!(again.Rows()[i] == list.Rows()[i])) {
      std::abort();
    }
  }
  return 0;
}
