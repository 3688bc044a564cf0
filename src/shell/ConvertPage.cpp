/*
 * Builds the conversion form in code and ties its widgets to the converter's observables, so the
 * page itself holds no settings. Choices go to the converter's options through the bindings, while
 * its progress, status and running flag come back through callbacks that update the gauge, the
 * label and the buttons. Clicks call the converter directly. The page keeps only a reference to
 * the converter, which therefore has to outlive it.
 */
#include "shell/ConvertPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "convert/Mp3Converter.h"
#include "shell/Binding.h"
#include "shell/FormTidy.h"
#include "shell/SystemOpener.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// Both fields hold a path of the longest length Linux takes (PATH_MAX; Windows took 255).
constexpr int kMaxPathChars = 4096;

}  // namespace

ConvertPage::ConvertPage(Mp3Converter& converter, QWidget* parent)
    : QWidget(parent), converter_(converter) {
  setObjectName(u"PageConvert"_s);
  // None of the handlers set here captures the page, so they stay callable after the page is
  // destroyed.
  ConvertAfterActions& actions = converter.AfterActions;
  actions.openFile = OpenWithDesktop;
  // The folder is passed instead of the file: for /music/a.mp3 the desktop is asked to open
  // /music.
  actions.openFolder = [](const QString& path) { OpenWithDesktop(QFileInfo(path).absolutePath()); };
  if (!actions.playPreview) {
    actions.playPreview = OpenWithDesktop;
  }

  ConvertOptions& options = converter.Options;
  auto* column = new QVBoxLayout(this);
  column->addWidget(BuildTitle());
  auto* form = new QFormLayout();
  column->addLayout(form);
  form->addRow(u"Файл для конвертации:"_s,
               BuildFileRow("sFilenameEdit1", "sFilenameButton1", u"Выбрать файл"_s,
                            options.SourceFile, &Mp3Converter::ChooseSource));
  // Kept in a variable because the check box below switches the whole row.
  QWidget* folderRow = BuildFileRow("sDirectoryEdit2", "sDirectoryButton2", u"Выбрать папку"_s,
                                    options.OutputFolder, &Mp3Converter::ChooseFolder);
  form->addRow(u"Путь сохранения:"_s, folderRow);

  auto* useSource = new QCheckBox(u"Использовать папку с исходным файлом"_s, this);
  useSource->setObjectName(u"sCheckBox8"_s);
  bindings_.Check(useSource, options.UseSourceFolder);
  // Disabling the row widget disables its children with it, so the path field and its button go
  // grey together while the source file's folder is used.
  bindings_.Show(options.UseSourceFolder, [folderRow](bool on) { folderRow->setEnabled(!on); });
  form->addRow(useSource);

  auto* bitrate = new QComboBox(this);
  bitrate->setObjectName(u"sComboBox1"_s);
  // The setting is a position in kBitrates and not a rate, so the items must follow that array's
  // order without gaps.
  for (const int kbps : Mp3Converter::kBitrates) {
    bitrate->addItem(QString::number(kbps));
  }
  bitrate->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  BindIndex(bitrate, options.BitrateIndex);
  form->addRow(u"Битрейт:"_s, bitrate);

  auto* afterOn = new QCheckBox(u"Выполнить действие после окончания"_s, this);
  afterOn->setObjectName(u"sCheckBox1"_s);
  bindings_.Check(afterOn, options.AfterActionOn);
  auto* after = new QComboBox(this);
  after->setObjectName(u"sComboBox2"_s);
  // AfterAction is bound to the position in this list: 0 is listening in the station, 1 opening in
  // the system, 2 opening the folder. Reordering the captions would change what a stored number
  // shows.
  after->addItems({u"Прослушать в станции"_s, u"Открыть в системе"_s, u"Открыть папку с файлом"_s});
  after->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  BindIndex(after, options.AfterAction);
  bindings_.Show(options.AfterActionOn, [after](bool on) { after->setEnabled(on); });
  form->addRow(afterOn);
  form->addRow(after);

  auto* add = new QCheckBox(u"Добавить в плейлист"_s, this);
  add->setObjectName(u"sCheckBox2"_s);
  bindings_.Check(add, options.AddToPlaylist);
  form->addRow(add);

  auto* gauge = new QProgressBar(this);
  gauge->setObjectName(u"sGauge1"_s);
  // With a range of 0 to 100 the percentage needs no scaling: a value of 40 is drawn as "40%".
  gauge->setRange(0, 100);
  gauge->setFormat(u"%p%"_s);
  bindings_.Show(converter.Gauge, [gauge](int percent) { gauge->setValue(percent); });
  form->addRow(gauge);
  auto* status = new QLabel(this);
  status->setObjectName(u"sLabel9"_s);
  status->setWordWrap(true);
  bindings_.Show(converter.Status, [status](const QString& text) { status->setText(text); });
  form->addRow(status);

  auto* buttons = new QHBoxLayout();
  auto* start = new QPushButton(u"Конвертировать"_s, this);
  start->setObjectName(u"sBitBtn5"_s);
  auto* cancel = new QPushButton(u"Отмена"_s, this);
  cancel->setObjectName(u"sBitBtn13"_s);
  // One flag drives both buttons in opposite directions, so a running conversion cannot be started
  // again from here.
  bindings_.Show(converter.Running, [start, cancel](bool running) {
    start->setEnabled(!running);
    cancel->setEnabled(running);
  });
  connect(start, &QPushButton::clicked, this, [this] { converter_.Start(); });
  connect(cancel, &QPushButton::clicked, this, [this] { converter_.Cancel(); });
  buttons->addWidget(start);
  buttons->addWidget(cancel);
  buttons->addStretch(1);
  column->addLayout(buttons);
  column->addStretch(1);
  // The fields and the gauge keep the settings pages' readable width on a wide screen.
  FormTidy::Apply(this);
}

QWidget* ConvertPage::BuildTitle() {
  auto* title = new QLabel(u"Конвертирование файлов в MP3"_s, this);
  title->setObjectName(u"sLabelFX1"_s);
  QFont font = title->font();
  font.setBold(true);
  // Scaled from the label's own font, so the title keeps its proportion to the other text: 10
  // points become 13.
  font.setPointSizeF(font.pointSizeF() * 1.3);
  title->setFont(font);
  // A plain label leaves its background unpainted; without this the role set next would not be
  // seen.
  title->setAutoFillBackground(true);
  title->setBackgroundRole(QPalette::Mid);
  title->setMargin(6);
  return title;
}

// Serves both the file and the folder row: the caller passes the text to bind and, as a member
// pointer, the dialog method that the button calls on the converter.
QWidget* ConvertPage::BuildFileRow(const char* editName, const char* buttonName,
                                   const QString& caption, Observable<QString>& state,
                                   void (Mp3Converter::*choose)()) {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  // The form already spaces its rows; margins here would set this field out of line with the
  // others.
  layout->setContentsMargins(0, 0, 0, 0);
  auto* edit = new QLineEdit(row);
  edit->setObjectName(QString::fromLatin1(editName));
  edit->setMaxLength(kMaxPathChars);
  bindings_.Line(edit, state);
  auto* browse = new QPushButton(u"..."_s, row);
  browse->setObjectName(QString::fromLatin1(buttonName));
  browse->setToolTip(caption);
  connect(browse, &QPushButton::clicked, this, [this, choose] { (converter_.*choose)(); });
  layout->addWidget(edit, 1);
  layout->addWidget(browse);
  return row;
}

}  // namespace tw
