#include "shell/CommandIcons.h"

#include <QFile>
#include <QMenu>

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
  if (QFile::exists(own)) {
    return QIcon(own);
  }
  return QIcon::fromTheme(name);
}

void SetMenuIcons(QMenu* menu,
                  std::initializer_list<std::pair<const char16_t*, const char*>> pictures) {
  for (QAction* action : menu->actions()) {
    for (const auto& [caption, picture] : pictures) {
      if (action->text() == QString::fromUtf16(caption)) {
        action->setIcon(CommandIcon(picture));
      }
    }
    if (QMenu* sub = action->menu()) {
      SetMenuIcons(sub, pictures);
    }
  }
}

QIcon ProgramIcon() {
  InitResources();
  return QIcon(u":/icons/tonwell-station.svg"_s);
}

}  // namespace tw
