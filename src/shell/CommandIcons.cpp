#include "shell/CommandIcons.h"

#include <QFile>

using namespace Qt::StringLiterals;

// The shell is a static library: its resources are registered by hand, once. (The macro
// declares a function of the global namespace, so it cannot stand in one of ours.)
static void InitResources() {
  static const bool once = [] {
    Q_INIT_RESOURCE(resources);
    return true;
  }();
  (void)once;
}

namespace tw {

void RegisterShellResources() {
  InitResources();
}

QIcon CommandIcon(const char* themeName) {
  InitResources();
  const QString name = QString::fromLatin1(themeName);
  const QString own = u":/icons/"_s + name + u".svg"_s;
  if (QIcon::hasThemeIcon(name)) {
    return QIcon::fromTheme(name);
  }
  return QFile::exists(own) ? QIcon(own) : QIcon();
}

QIcon ProgramIcon() {
  InitResources();
  return QIcon(u":/icons/tonwell-station.svg"_s);
}

}  // namespace tw
