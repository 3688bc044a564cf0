/*
 * Finds a service's TCP port by reading a table line by line and returning the first matching
 * entry.
 */
#include "chat/ServiceTable.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace tw {

std::optional<quint16> ServiceTable::TcpPort(const QString& name, const QString& tablePath) {
  QFile file(tablePath);
  if (name.isEmpty() || !file.open(QIODevice::ReadOnly)) {
    return std::nullopt;
  }
  static const QRegularExpression kBlanks(QStringLiteral("\\s+"));
  while (!file.atEnd()) {
    QString line = QString::fromLatin1(file.readLine());
    line.truncate(line.indexOf(u'#') < 0 ? line.size() : line.indexOf(u'#'));
    const QStringList words = line.split(kBlanks, Qt::SkipEmptyParts);
    if (words.size() < 2) {
      continue;
    }
    const QStringList portAndProtocol = words[1].split(u'/');
    if (portAndProtocol.size() != 2 || portAndProtocol[1] != QStringLiteral("tcp")) {
      continue;
    }
    bool isName = words[0] == name;
    // In "http 80/tcp www" the words after the port are further names of the service, so "www"
    // finds 80 as well; case counts.
    for (qsizetype i = 2; i < words.size() && !isName; ++i) {
      isName = words[i] == name;
    }
    bool ok = false;
    const uint port = portAndProtocol[0].toUInt(&ok);
    // The range test keeps the cast from cutting a number down: 70000 would become 4464. A line
    // that fails here does not end the search.
    if (isName && ok && port <= 65535) {
      return static_cast<quint16>(port);
    }
  }
  return std::nullopt;
}

}  // namespace tw
