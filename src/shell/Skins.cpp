#include "shell/Skins.h"

#include <QApplication>
#include <QFile>
#include <QStyle>
#include <QStyleFactory>

#include "shell/CommandIcons.h"

using namespace Qt::StringLiterals;

namespace tw {

Skins::Skins(QObject* parent) : QObject(parent) {
  // Every look starts from Fusion, so a skin looks the same on every desktop.
  if (QStyle* fusion = QStyleFactory::create(u"Fusion"_s)) {
    QApplication::setStyle(fusion);
  }
  Apply();
}

void Skins::SetSkinned(bool on) {
  if (skinned_ != on) {
    skinned_ = on;
    Apply();
  }
}

void Skins::SetSkin(int skin) {
  if (skin_ != skin) {
    skin_ = skin;
    Apply();
  }
}

QString Skins::StyleSheet(int skin) {
  static constexpr const char16_t* kFiles[] = {u":/skins/office2010.qss", u":/skins/ios4.qss",
                                               u":/skins/web.qss"};
  if (skin < 0 || skin >= static_cast<int>(std::size(kFiles))) {
    return {};
  }
  RegisterShellResources();
  QFile file(QString::fromUtf16(kFiles[skin]));
  if (!file.open(QIODevice::ReadOnly)) {
    return {};
  }
  return QString::fromUtf8(file.readAll());
}

void Skins::Apply() {
  // The application's sheet restyles every widget of every open window at once.
  qApp->setStyleSheet(skinned_ ? StyleSheet(skin_) : QString());
}

}  // namespace tw
