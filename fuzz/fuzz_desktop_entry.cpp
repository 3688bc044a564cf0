// Desktop entries of the "open with" choices: any bytes, parsed and made into a command line.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "platform/system/DesktopApplications.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const tw::DesktopEntry entry = tw::DesktopApplications::ParseEntry(bytes);
  tw::DesktopApplications::CommandFor(entry.exec, QStringLiteral("/music/a b.mp3"));
  tw::DesktopApplications::CommandFor(QString::fromUtf8(bytes), QStringLiteral("/x.mp3"));
  return 0;
}
