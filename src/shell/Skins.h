#pragma once

#include <QObject>
#include <QString>

namespace tw {

// The window's look: one of three built-in style sheets over Qt's Fusion style, or, with
// skinning off, Fusion alone. A change restyles every open window at once. Main thread only;
// needs the QApplication.
class Skins : public QObject {
  Q_OBJECT
 public:
  // The rows of the skin list.
  enum Skin { kOffice2010 = 0, kIos4 = 1, kWeb = 2 };
  static constexpr int kDefaultSkin = kIos4;

  explicit Skins(QObject* parent = nullptr);

  // "Скиновое оформление": off keeps the chosen skin for when it is switched on again.
  void SetSkinned(bool on);
  // The skin list; takes effect at once while skinning is on.
  void SetSkin(int skin);
  int Skin() const { return skin_; }

  // The style sheet of a skin (empty for a row outside the list).
  static QString StyleSheet(int skin);

 private:
  void Apply();

  bool skinned_ = true;
  int skin_ = kDefaultSkin;
};

}  // namespace tw
