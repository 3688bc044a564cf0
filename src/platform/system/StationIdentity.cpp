#include "platform/system/StationIdentity.h"

#include <unistd.h>

#include <QFile>
#include <cstdint>

namespace tw {
namespace {

QByteArray FirstLineOf(const char* path) {
  QFile file(QString::fromLatin1(path));
  if (!file.open(QIODevice::ReadOnly)) {
    return QByteArray();
  }
  // A machine id is 32 hex digits on one line; more than that is never needed.
  const QByteArray head = file.read(256);
  const qsizetype end = head.indexOf('\n');
  return (end < 0 ? head : head.first(end)).trimmed();
}

}  // namespace

QString StationIdentity::StationId() {
  QByteArray id = FirstLineOf("/etc/machine-id");
  if (id.isEmpty()) {
    id = FirstLineOf("/var/lib/dbus/machine-id");
  }
  if (id.isEmpty()) {
    char name[65] = {};
    if (::gethostname(name, sizeof name - 1) == 0) {
      id = QByteArray(name).trimmed();
    }
  }
  return FromMachineId(id);
}

QString StationIdentity::FromMachineId(const QByteArray& machineId) {
  // FNV-1a, 64 bits: simple, stable across builds and platforms, and well spread.
  constexpr uint64_t kOffset = 14695981039346656037ull;
  constexpr uint64_t kPrime = 1099511628211ull;
  uint64_t hash = kOffset;
  for (const char c : machineId.trimmed()) {
    hash ^= uint8_t(c);
    hash *= kPrime;
  }
  // Always nine digits, the first of them never 0.
  constexpr uint64_t kLow = 100'000'000;
  constexpr uint64_t kSpan = 900'000'000;
  return QString::number(qulonglong(kLow + hash % kSpan));
}

}  // namespace tw
