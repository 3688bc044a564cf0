#pragma once

#include <QObject>

class QWidget;

namespace tw {

struct CommandControls;

class NewStationDialog;
class Station;

// Ties the window's publication and connection controls, as the window gathered them
// (CommandControls), to the core: "Отправить на FTP" (sSpeedButton1, FTP1, FTP3),
// "Обновить IP" (Image3, IP2), "Создать свою радиостанцию" (N73, with the dialog made once
// here), the switch "Локальное радио" (CheckBox21), the connection indicator Label12, the address
// notice on a click of LabelStatus, and the copy of a status panel's text on a click (the stream
// URL on a double click of the address panel Label11).
class PublicationCommands : public QObject {
  Q_OBJECT
 public:
  PublicationCommands(QWidget* window, Station& station, const CommandControls& controls);

  NewStationDialog* Dialog() const { return dialog_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Station& station_;
  NewStationDialog* dialog_;
  QObject* address_ = nullptr;
  QObject* status_ = nullptr;
  bool afterDoubleClick_ = false;
};

}  // namespace tw
