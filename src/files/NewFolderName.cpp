/*
 * Asks taken about each candidate in turn, counting up from 2 without limit, so it must eventually
 * answer false.
 */
#include "files/NewFolderName.h"

namespace tw {

QString NewFolderName(const std::function<bool(const QString& name)>& taken) {
  const QString base = QStringLiteral("New Folder");
  if (!taken(base)) {
    return base;
  }
  for (int n = 2;; ++n) {
    const QString name = base + u'(' + QString::number(n) + u')';
    if (!taken(name)) {
      return name;
    }
  }
}

}  // namespace tw
