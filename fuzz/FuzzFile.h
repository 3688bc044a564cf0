#pragma once

// What the fuzz targets of a file reader share: one application, one temporary folder, and
// the input written to a file there for the reader to load.

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace tw::fuzz {

// A file of the temporary folder by name.
inline QString FuzzPath(const QString& name) {
  static int argc = 1;
  static char program[] = "fuzz";
  static char* argv[] = {program, nullptr};
  static QCoreApplication app(argc, argv);
  static QTemporaryDir dir;
  return dir.path() + u'/' + name;
}

// The input as the file in.dat of the temporary folder; its path.
inline QString FuzzInputFile(const uint8_t* data, size_t size) {
  const QString in = FuzzPath(QStringLiteral("in.dat"));
  QFile file(in);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    std::abort();
  }
  file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  return in;
}

}  // namespace tw::fuzz
