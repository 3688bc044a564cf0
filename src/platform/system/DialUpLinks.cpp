/*
 * Looks through the network links named like ppp or wwan ones and answers true at the first whose
 * operstate does not say it is down.
 */
#include "platform/system/DialUpLinks.h"

#include <QDir>
#include <QFile>

namespace tw {

bool DialUpLinks::Active(const QString& linksFolder) {
  const QStringList links = QDir(linksFolder)
                                .entryList({QStringLiteral("ppp*"), QStringLiteral("wwan*")},
                                           QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& link : links) {
    QFile state(linksFolder + u'/' + link + QStringLiteral("/operstate"));
    if (!state.open(QIODevice::ReadOnly)) {
      continue;
    }
    // A point-to-point link that is up reports "unknown" rather than "up".
    const QByteArray text = state.read(32).trimmed();
    // Tests for the down states, not for "up": "unknown" counts as active, "down" does not. A link
    // whose state cannot be opened was passed over above.
    if (text != "down" && text != "notpresent" && text != "lowerlayerdown") {
      return true;
    }
  }
  return false;
}

}  // namespace tw
