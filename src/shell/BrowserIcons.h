#pragma once

#include <QAbstractFileIconProvider>

namespace tw {

// The pictures and type names of "Файлы на ПК": folders, sound files and playlists in our own
// pictures, any other type by the desktop's standard picture of its kind (or a plain page),
// and each type named in Russian whatever the desktop's language.
class BrowserIcons : public QAbstractFileIconProvider {
 public:
  QIcon icon(IconType type) const override;
  QIcon icon(const QFileInfo& info) const override;
  QString type(const QFileInfo& info) const override;
};

}  // namespace tw
