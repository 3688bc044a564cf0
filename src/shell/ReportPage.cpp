/*
 * Shows the event report as read-only text and offers saving, clearing and actions on the selected
 * text. The constructor copies the lines kept so far, and from then on the report's signals append
 * lines or empty the view. One menu holds the four actions, is reached from both the tool button
 * and the context menu, and reads the selection at the moment of the choice. The two opening
 * actions go through SelectedFile, which drops text that names no file, while the playlist and
 * ban-list actions pass the selection on as it is.
 */
#include "shell/ReportPage.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>

#include "banlist/BanList.h"
#include "playlist/Playlist.h"
#include "report/EventReport.h"
#include "station/Station.h"

using namespace Qt::StringLiterals;

namespace tw {

ReportPage::ReportPage(Station& station, QWidget* parent)
    : QWidget(parent),
      station_(station),
      memo_(new QPlainTextEdit(this)),
      actions_(new QMenu(u"Действия с выделенным текстом"_s, this)) {
  memo_->setObjectName(u"MemoReport"_s);
  memo_->setReadOnly(true);
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo_->setMaximumBlockCount(EventReport::kKeptLines);  // the rest is in report.txt
  EventReport& report = station.Report();
  memo_->setPlainText(report.Lines().join(u'\n'));
  connect(&report, &EventReport::LineAdded, memo_, &QPlainTextEdit::appendPlainText);
  connect(&report, &EventReport::Cleared, memo_, &QPlainTextEdit::clear);

  actions_->setObjectName(u"ReportActions"_s);
  connect(actions_->addAction(u"Открыть файл в системе"_s), &QAction::triggered, this,
          &ReportPage::OpenSelectedFile);
  connect(actions_->addAction(u"Открыть папку с файлом"_s), &QAction::triggered, this,
          &ReportPage::OpenSelectedFolder);
  connect(actions_->addAction(u"Найти и удалить файл из плейлиста"_s), &QAction::triggered, this,
          [this] { station_.Playlist().RemoveReportedFile(SelectedText()); });
  connect(actions_->addAction(u"Добавить IP адрес в бан-лист"_s), &QAction::triggered, this,
          [this] { station_.Bans().AddSelectedText(SelectedText()); });
  memo_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(memo_, &QWidget::customContextMenuRequested, this, &ReportPage::ShowContextMenu);

  auto* save = new QPushButton(u"Сохранить"_s, this);
  save->setObjectName(u"Button6"_s);
  connect(save, &QPushButton::clicked, this, &ReportPage::Save);
  auto* clear = new QPushButton(u"Очистить"_s, this);
  clear->setObjectName(u"Button15"_s);
  // Clears the report rather than the view, which is emptied by the Cleared signal connected
  // above.
  connect(clear, &QPushButton::clicked, this, [this] { station_.Report().Clear(); });
  auto* selection = new QToolButton(this);
  selection->setObjectName(u"ButtonReportActions"_s);
  selection->setText(actions_->title());
  selection->setMenu(actions_);
  selection->setPopupMode(QToolButton::InstantPopup);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(save);
  buttons->addWidget(clear);
  buttons->addWidget(selection);
  buttons->addStretch(1);
  auto* column = new QVBoxLayout(this);
  column->addWidget(memo_, 1);
  column->addLayout(buttons);
}

void ReportPage::Save() {
  const QString path =
      station_.Prompt().SaveFileName(QString(), u"Текстовый документ (*.txt)"_s, u"txt"_s);
  // An empty path means the operator cancelled, so nothing is written and no message appears.
  if (path.isEmpty()) {
    return;
  }
  const Result saved = station_.Report().SaveTo(path);
  if (!saved) {
    station_.Prompt().FailureBox(saved.error());
  }
}

QString ReportPage::SelectedText() const {
  return memo_->textCursor().selectedText();
}

QString ReportPage::SelectedFile() const {
  const QString text = SelectedText();
  // A relative name is looked up from the process's working directory. A folder's name is refused
  // too, since isFile is false for it.
  if (text.isEmpty() || !QFileInfo(text).isFile()) {
    return {};
  }
  return text;
}

void ReportPage::OpenSelectedFile() {
  const QString path = SelectedFile();
  if (!path.isEmpty()) {
    // The path is made absolute first because a file URL needs a full path, while the selection
    // may hold a relative one.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
  }
}

void ReportPage::OpenSelectedFolder() {
  const QString path = SelectedFile();
  if (!path.isEmpty()) {
    // absolutePath drops the file's name: for /music/a.mp3 it opens /music.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
  }
}

void ReportPage::ShowContextMenu(const QPoint& at) {
  // The standard menu is made anew for each request and belongs to the caller, so the pointer
  // deletes it on return. addMenu does not take ownership of actions_, which therefore survives
  // for the next request and for the tool button.
  std::unique_ptr<QMenu> menu(memo_->createStandardContextMenu(at));
  menu->addSeparator();
  menu->addMenu(actions_);
  // The position arrives in the viewport's coordinates, so the viewport has to map it to the
  // screen.
  menu->exec(memo_->viewport()->mapToGlobal(at));
}

}  // namespace tw
