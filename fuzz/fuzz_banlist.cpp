// LoadBanList on any file, and the promise of the saved form: every row saved loads back as
// one row with the same fields.

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "banlist/BanList.h"

using namespace tw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  static QTemporaryDir dir;
  const QString in = dir.path() + QStringLiteral("/in.dat");
  const QString out = dir.path() + QStringLiteral("/out.dat");
  {
    QFile file(in);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      std::abort();
    }
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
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
