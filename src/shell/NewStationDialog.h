#pragma once

#include <QDialog>

class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace tw {

class Station;

// "Создание радиостанции" ("TNewStationF"): writes sonvale.ini for the community's player, or
// puts the stream URL on the clipboard for any other player. Created once with the window;
// what the operator enters stays until the program ends, nothing of it is saved.
class NewStationDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kDefaultPort = 1700;
  // Other players always get the stream's standard port, whatever the station's setting.
  static constexpr int kOtherPlayersPort = 1620;
  static constexpr char16_t kHostPlaceholder[] = u"http://mysite.narod.ru/";
  static constexpr char16_t kFileCreated[] =
      u"Файл настроек для радио-плеера создан. Скопируйте созданный файл \"sonvale.ini\" в папку "
      u"с радио-плеером!\n\nТолько в этом случае пользователи смогут слушать Ваше радио!";
  static constexpr char16_t kLinkCopied[] =
      u"Ссылка на поток скопирована в буфер! Вставьте ее в Ваш проигрыватель. (Файл > Открыть "
      u"URL)";
  static constexpr char16_t kIncompleteAddress[] =
      u"Введите IP-адрес полностью: четыре числа от 0 до 255 через точку, например 192.168.0.10.";

  explicit NewStationDialog(Station& station, QWidget* parent = nullptr);

  // "Создать свою радиостанцию": centred on the screen, modal.
  void ShowCentred();
  // "Создать" by the tab shown; the dialog closes only when it succeeded.
  void Create();

 private:
  void CreatePlayerFile();
  void CopyStreamLink();
  void ShowVariant();
  // Four whole parts, or the operator is told and nothing happens.
  bool AddressIsWhole(const QLineEdit* edit);

  Station& station_;
  QTabWidget* tabs_;
  QSpinBox* port_;
  QRadioButton* changing_;
  QLineEdit* id_;
  QLineEdit* host_;
  QRadioButton* fixed_;
  QLineEdit* fixedAddress_;
  QLineEdit* otherAddress_;
};

}  // namespace tw
