#pragma once

#include <QWidget>

#include "shell/PageBindings.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace tw {

class Mp3Converter;

// The page "Конвертирование": the source and output fields with their dialogs, the bitrate,
// the after-action and playlist switches, the gauge sGauge1 with the status text sLabel9, and
// the buttons "Конвертировать" and "Отмена". The converter keeps the settings and runs the
// conversion; the page shows them and wires the desktop's opener into the after-actions
// (and, until the station wires its preview player, the opener stands in for it too). Main
// thread only.
class ConvertPage : public QWidget {
  Q_OBJECT
 public:
  explicit ConvertPage(Mp3Converter& converter, QWidget* parent = nullptr);

 private:
  QWidget* BuildTitle();
  QWidget* BuildFileRow(const char* editName, const char* buttonName, const QString& caption,
                        Observable<QString>& state, void (Mp3Converter::*choose)());

  Mp3Converter& converter_;
  PageBindings bindings_;
};

}  // namespace tw
