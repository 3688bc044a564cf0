/*
 * Builds the lines of sonvale.ini and writes them to a folder. CheckNumber yields the number that
 * both line builders put last.
 */
#include "publication/PlayerSettingsFile.h"

#include "platform/text/LineFile.h"

using namespace Qt::StringLiterals;

namespace tw {

std::optional<qint32> PlayerSettingsFile::CheckNumber(const QString& stationId, qint32 factor) {
  bool ok = false;
  // Spaces around the identifier are ignored; "12a" or 3000000000 gives nullopt.
  const qint32 id = stationId.trimmed().toInt(&ok, 10);
  if (!ok) {
    return std::nullopt;
  }
  // The player recomputes the number the same way: the low 32 bits of the product, signed.
  const quint32 product = quint32(id) * quint32(factor);
  // The product is taken unsigned because signed overflow is undefined. 50000 times 50000 is
  // 2500000000, returned as -1794967296.
  return qint32(product);
}

QStringList PlayerSettingsFile::ChangingAddress(const QString& stationId, const QString& host,
                                                int port, qint32 check) {
  // The identifier stands second, the line Publication::BeginPublish reads back.
  return {u"UserStation"_s, stationId, host, QString::number(port), QString::number(check)};
}

QStringList PlayerSettingsFile::FixedAddress(const QString& address, int port, qint32 check) {
  return {u"IPStation"_s, address, QString::number(port), QString::number(check)};
}

Result PlayerSettingsFile::Write(const QString& folder, const QStringList& lines) {
  return LineFile::Write(folder + u"/sonvale.ini"_s, lines);
}

QString PlayerSettingsFile::NotAnInteger(const QString& text) {
  return u"'%1' is not a valid integer value"_s.arg(text);
}

}  // namespace tw
