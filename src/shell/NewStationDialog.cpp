/*
 * Builds a dialog with two tabs and, on the create button, carries out the one that is showing:
 * the first writes a player settings file, the second copies a stream address to the clipboard.
 * Both check their input first and return early with a notice when it fails, which leaves the
 * dialog open for correction. Only a completed action reaches accept. On the first tab a pair of
 * radio buttons decides which fields are enabled and which form of the file is written.
 */
#include "shell/NewStationDialog.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "publication/BareRecord.h"
#include "publication/PlayerSettingsFile.h"
#include "shell/Binding.h"
#include "station/Station.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

constexpr int kIdLength = 16;

// An IPv4 entry: four parts of 0 to 255, "0.0.0.0" to begin with. Typing passes through
// the incomplete forms; only four whole parts are acceptable input.
QLineEdit* AddressEntry(const char* name, QWidget* parent) {
  // Compiled once and shared by both address entries. The last alternative takes one or two
  // digits, or three beginning with 1: 7, 07 and 192 pass, while 007 and 256 do not.
  static const QRegularExpression kIpv4(
      u"^((25[0-5]|2[0-4][0-9]|1?[0-9]?[0-9])\\.){3}(25[0-5]|2[0-4][0-9]|1?[0-9]?[0-9])$"_s);
  auto* edit = new QLineEdit(u"0.0.0.0"_s, parent);
  edit->setObjectName(QString::fromLatin1(name));
  // The entry is the validator's parent, so the two are deleted together.
  edit->setValidator(new QRegularExpressionValidator(kIpv4, edit));
  return edit;
}

}  // namespace

NewStationDialog::NewStationDialog(Station& station, QWidget* parent)
    : QDialog(parent), station_(station), tabs_(new QTabWidget(this)) {
  setObjectName(u"TNewStationF"_s);
  setWindowTitle(u"Создание радиостанции"_s);
  auto* column = new QVBoxLayout(this);
  column->addWidget(new QLabel(u"Прослушивание через:"_s, this));
  tabs_->setObjectName(u"PageControl1"_s);
  column->addWidget(tabs_);

  auto* own = new QWidget(tabs_);
  auto* ownColumn = new QVBoxLayout(own);
  auto* data = new QGroupBox(u"Данные"_s, own);
  auto* form = new QFormLayout(data);
  port_ = new QSpinBox(data);
  port_->setObjectName(u"Edit3"_s);
  port_->setRange(0, 65535);
  port_->setValue(kDefaultPort);
  form->addRow(u"Port:"_s, port_);
  changing_ = new QRadioButton(u"Смена IP адреса"_s, data);
  changing_->setObjectName(u"RadioButton1"_s);
  // Set before toggled is connected, so the fields are not adjusted by this; the direct
  // ShowVariant call below does it.
  changing_->setChecked(true);
  form->addRow(changing_);
  id_ = new QLineEdit(station.Profile().Id.Get(), data);
  id_->setObjectName(u"Edit1"_s);
  id_->setReadOnly(true);
  id_->setMaxLength(kIdLength);
  form->addRow(u"ID:"_s, id_);
  host_ = new QLineEdit(QString::fromUtf16(kHostPlaceholder), data);
  host_->setObjectName(u"Edit2"_s);
  form->addRow(u"Host: *"_s, host_);
  fixed_ = new QRadioButton(u"Постоянный IP"_s, data);
  fixed_->setObjectName(u"RadioButton2"_s);
  form->addRow(fixed_);
  fixedAddress_ = AddressEntry("Edit4", data);
  form->addRow(u"IP-адрес: *"_s, fixedAddress_);
  ownColumn->addWidget(data);
  ownColumn->addWidget(new QLabel(u"* - обязательные поля для заполнения"_s, own));
  tabs_->addTab(own, u"Sonvale"_s);

  auto* other = new QWidget(tabs_);
  auto* otherColumn = new QVBoxLayout(other);
  auto* fixedGroup = new QGroupBox(u"Постоянный IP адрес"_s, other);
  auto* otherForm = new QFormLayout(fixedGroup);
  otherAddress_ = AddressEntry("JvIPAddress1", fixedGroup);
  otherForm->addRow(u"IP-адрес:"_s, otherAddress_);
  otherColumn->addWidget(fixedGroup);
  otherColumn->addStretch(1);
  tabs_->addTab(other, u"Другие проигрыватели"_s);
  tabs_->setCurrentIndex(0);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* create = buttons->addButton(u"Создать"_s, QDialogButtonBox::AcceptRole);
  create->setObjectName(u"ButtonCreate"_s);
  create->setDefault(true);
  QPushButton* cancel = buttons->addButton(u"Отмена"_s, QDialogButtonBox::RejectRole);
  cancel->setObjectName(u"ButtonCancel"_s);
  column->addWidget(buttons);
  connect(create, &QPushButton::clicked, this, &NewStationDialog::Create);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Both radio buttons have the same parent and so exclude each other. Choosing the other one
  // unchecks this one, and its single signal covers both directions.
  connect(changing_, &QRadioButton::toggled, this, &NewStationDialog::ShowVariant);
  ShowVariant();
  // The station sets this machine's ID as it starts, possibly after the window is built.
  Follow<QString>(id_, station.Profile().Id, [this](const QString& id) { id_->setText(id); });
  // The size is fixed last, when the hint takes in both tabs and the buttons.
  setFixedSize(sizeHint());
}

// The port stays enabled in both variants, because both forms of the file contain it.
void NewStationDialog::ShowVariant() {
  const bool changing = changing_->isChecked();
  id_->setEnabled(changing);
  host_->setEnabled(changing);
  fixedAddress_->setEnabled(!changing);
}

void NewStationDialog::ShowCentred() {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame(QPoint(), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  exec();
}

void NewStationDialog::Create() {
  // Index 0 is the tab added first in the constructor; changing the order of the tabs means
  // changing this test.
  if (tabs_->currentIndex() == 0) {
    CreatePlayerFile();
  } else {
    CopyStreamLink();
  }
}

// The validator lets unfinished text such as "192.168." stand while typing, so completeness has to
// be asked for here before the address is used.
bool NewStationDialog::AddressIsWhole(const QLineEdit* edit) {
  if (edit->hasAcceptableInput()) {
    return true;
  }
  station_.Prompt().Error(QString::fromUtf16(kIncompleteAddress), 2);
  return false;
}

void NewStationDialog::CreatePlayerFile() {
  // The address entry is checked only in the variant that uses it; with a changing address its
  // content does not matter.
  if (!changing_->isChecked() && !AddressIsWhole(fixedAddress_)) {
    return;
  }
  const QString id = id_->text();
  // The number is needed in both variants, so an ID that yields none stops the fixed address too,
  // before anything is written.
  const std::optional<qint32> check =
      PlayerSettingsFile::CheckNumber(id, station_.Installation().CheckNumberFactor);
  if (!check) {
    station_.Prompt().FailureBox(PlayerSettingsFile::NotAnInteger(id));
    return;
  }
  const QStringList lines =
      changing_->isChecked()
          ? PlayerSettingsFile::ChangingAddress(id, host_->text(), port_->value(), *check)
          : PlayerSettingsFile::FixedAddress(fixedAddress_->text(), port_->value(), *check);
  // A failed write shows its own error and returns, so the success message and accept follow only
  // a file that was written.
  const Result written = PlayerSettingsFile::Write(station_.Folder(), lines);
  if (!written) {
    station_.Prompt().FailureBox(written.error());
    return;
  }
  station_.Prompt().Message(QString::fromUtf16(kFileCreated));
  accept();
}

void NewStationDialog::CopyStreamLink() {
  if (!AddressIsWhole(otherAddress_)) {
    return;
  }
  // The port typed on the first tab plays no part here. The previous clipboard text is replaced
  // only once the address has passed.
  QGuiApplication::clipboard()->setText(
      BareRecord::Url(otherAddress_->text(), QString::number(kOtherPlayersPort)));
  station_.Prompt().Message(QString::fromUtf16(kLinkCopied));
  accept();
}

}  // namespace tw
