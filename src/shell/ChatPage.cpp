#include "shell/ChatPage.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "chat/ChatRelay.h"
#include "chat/MiniHtmlSanitizer.h"
#include "shell/Binding.h"
#include "shell/MiniHtmlDelegate.h"
#include "shell/MiniHtmlLabel.h"
#include "station/Station.h"

namespace tw {

using namespace Qt::StringLiterals;

namespace {

struct Format {
  const char* name;
  const char16_t* text;
  const char16_t* hint;
  const char16_t* open;
  const char16_t* close;
};

// The formatting tool bar over the input box: each wraps the selection in its pair.
constexpr Format kFormats[] = {
    {"ToolButtonBold", u"B", u"Жирный", u"<b>", u"</b>"},
    {"ToolButtonItalic", u"I", u"Курсив", u"<i>", u"</i>"},
    {"ToolButtonUnderline", u"U", u"Подчеркнутый", u"<u>", u"</u>"},
    {"ToolButtonStrike", u"S", u"Зачеркнутый", u"<s>", u"</s>"},
    {"ToolButtonBlink", u"~", u"Мигающий", u"<blink>", u"</blink>"},
    {"ToolButtonSup", u"x²", u"Надстрочный", u"<sup>", u"</sup>"},
    {"ToolButtonSub", u"x₂", u"Подстрочный", u"<sub>", u"</sub>"},
    {"ToolButtonLink", u"@", u"Гиперссылка", u"<a href=\"http://\">", u"</a>"},
};

// The standard colours of the colour list, by the names it shows.
struct Colour {
  const char16_t* name;
  QRgb rgb;
};
constexpr Colour kColours[] = {
    {u"clBlack", 0x000000}, {u"clMaroon", 0x800000},  {u"clGreen", 0x008000},
    {u"clOlive", 0x808000}, {u"clNavy", 0x000080},    {u"clPurple", 0x800080},
    {u"clTeal", 0x008080},  {u"clGray", 0x808080},    {u"clSilver", 0xC0C0C0},
    {u"clRed", 0xFF0000},   {u"clLime", 0x00FF00},    {u"clYellow", 0xFFFF00},
    {u"clBlue", 0x0000FF},  {u"clFuchsia", 0xFF00FF}, {u"clAqua", 0x00FFFF},
    {u"clWhite", 0xFFFFFF},
};

QToolButton* Tool(QWidget* parent, const char* name, const QString& text, const QString& hint) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(text);
  button->setToolTip(hint);
  return button;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace

ChatPage::ChatPage(Station& station, QWidget* parent)
    : QWidget(parent), station_(station), relay_(station.Relay()) {
  auto* layout = new QVBoxLayout(this);
  label_ = new MiniHtmlLabel(this);
  label_->setObjectName(u"HTMLabel1"_s);
  layout->addWidget(label_);
  layout->addWidget(BuildViewBar());

  view_ = new QListWidget(this);
  view_->setObjectName(u"HTMListBox1"_s);
  auto* delegate = new MiniHtmlDelegate(view_);
  view_->setItemDelegate(delegate);
  view_->setWordWrap(true);
  view_->setLayoutMode(QListView::Batched);
  view_->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* copy = new QAction(u"Скопировать сообщение"_s, view_);
  auto* copyHtml = new QAction(u"Скопировать сообщение (HTML)"_s, view_);
  connect(copy, &QAction::triggered, this, [this] { Copy(false); });
  connect(copyHtml, &QAction::triggered, this, [this] { Copy(true); });
  view_->addActions({copy, copyHtml});
  layout->addWidget(view_, 1);

  layout->addWidget(BuildFormatBar());
  input_ = new QPlainTextEdit(this);
  input_->setObjectName(u"Edit8"_s);
  input_->setMaximumHeight(input_->fontMetrics().lineSpacing() * 4);
  input_->installEventFilter(this);
  layout->addWidget(input_);

  auto* sendRow = new QHBoxLayout;
  nick_ = new QComboBox(this);
  nick_->setObjectName(u"Edit13"_s);
  nick_->setEditable(true);
  nick_->addItems({u"Меломан"_s, u"User"_s, u"Аноним"_s});
  nick_->setCurrentIndex(0);
  sendRow->addWidget(nick_);
  sendRow->addStretch(1);
  auto* send = Button(this, "Button20", u"Отправить"_s);
  auto* stationLine = Button(this, "Button22", u"STATION"_s);
  connect(send, &QPushButton::clicked, this, &ChatPage::Send);
  connect(stationLine, &QPushButton::clicked, this, &ChatPage::SendStation);
  sendRow->addWidget(send);
  sendRow->addWidget(stationLine);
  layout->addLayout(sendRow);
  layout->addWidget(BuildPrivatePanel());

  bindings_.Show(relay_.LastMessageLabel,
                 [this](const QString& text) { label_->SetMiniHtml(text); });
  bindings_.Show(relay_.PrivatePanelVisible,
                 [this](bool visible) { privatePanel_->setVisible(visible); });
  for (const QString& line : relay_.ChatView()) {
    AddViewLine(line);
  }
  connect(&relay_, &ChatRelay::LineAdded, this, &ChatPage::AddViewLine);
  connect(&relay_, &ChatRelay::ViewCleared, this, [this, delegate] {
    view_->clear();
    delegate->Forget();
  });
}

QWidget* ChatPage::BuildViewBar() {
  auto* bar = new QWidget(this);
  auto* column = new QVBoxLayout(bar);
  column->setContentsMargins(0, 0, 0, 0);
  auto* row = new QHBoxLayout;
  column->addLayout(row);
  auto* clear = Tool(bar, "ToolButtonClearView", u"Очистить"_s, u"Очистить"_s);
  auto* save = Button(bar, "ButtonSaveChat", u"Сохранить чат"_s);
  auto* copy = Button(bar, "ButtonCopy", u"Копировать"_s);
  auto* deleteLine =
      Button(bar, "ButtonDeleteLine", u"Удалить строку из окна чата пользователей"_s);
  auto* number = new QLineEdit(bar);
  number->setObjectName(u"EditDeleteLine"_s);
  number->setMaximumWidth(50);
  Bind(number, relay_.Options.DeleteLineNumber);
  auto* clearPlayers = Button(bar, "ButtonClearPlayersChat", u"Очистить весь чат пользователей"_s);
  connect(clear, &QToolButton::clicked, &relay_, &ChatRelay::ClearView);
  connect(save, &QPushButton::clicked, this, [this] { relay_.SaveChat(); });
  connect(copy, &QPushButton::clicked, this, [this] { Copy(false); });
  connect(deleteLine, &QPushButton::clicked, &relay_, &ChatRelay::DeleteLineInPlayersChat);
  connect(clearPlayers, &QPushButton::clicked, &relay_, &ChatRelay::ClearPlayersChat);
  // Two rows: the local commands, then the players' chat windows.
  row->addWidget(clear);
  row->addWidget(save);
  row->addWidget(copy);
  row->addStretch(1);
  auto* players = new QHBoxLayout;
  players->addWidget(deleteLine);
  players->addWidget(number);
  players->addWidget(clearPlayers);
  players->addStretch(1);
  column->addLayout(players);
  return bar;
}

QWidget* ChatPage::BuildFormatBar() {
  auto* bar = new QWidget(this);
  bar->setObjectName(u"ToolBarFormat"_s);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  for (const Format& f : kFormats) {
    auto* button = Tool(bar, f.name, QString::fromUtf16(f.text), QString::fromUtf16(f.hint));
    const QString open = QString::fromUtf16(f.open);
    const QString close = QString::fromUtf16(f.close);
    connect(button, &QToolButton::clicked, this, [this, open, close] { Wrap(open, close); });
    row->addWidget(button);
  }
  colours_ = new QComboBox(bar);
  colours_->setObjectName(u"ColorBox1"_s);
  colours_->setToolTip(u"Цвет текста"_s);
  for (const Colour& c : kColours) {
    QPixmap swatch(12, 12);
    swatch.fill(QColor(c.rgb));
    colours_->addItem(QIcon(swatch), QString::fromUtf16(c.name), QColor(c.rgb));
  }
  colours_->setCurrentIndex(0);
  connect(colours_, &QComboBox::activated, this, [this](int index) {
    Wrap(u"<font color=\""_s + colours_->itemText(index) + u"\">"_s, u"</font>"_s);
  });
  row->addWidget(colours_);

  auto* addLine = Tool(bar, "ToolButtonAddLine", u"↵"_s, u"Добавить строку"_s);
  connect(addLine, &QToolButton::clicked, this, [this] { input_->appendPlainText(QString()); });
  auto* clearInput = Tool(bar, "ToolButtonClearInput", u"Очистить"_s, u"Очистить"_s);
  connect(clearInput, &QToolButton::clicked, this, [this] { input_->clear(); });
  auto* withNick = Tool(bar, "ToolButtonSendWithNick", u"Ник"_s, u"Отправить с ником"_s);
  connect(withNick, &QToolButton::clicked, this, &ChatPage::SendWithNick);
  auto* privateMessage = Tool(bar, "ToolButtonPrivate", u"Лично"_s, u"Послать личное сообщение"_s);
  connect(privateMessage, &QToolButton::clicked, this,
          [this] { OpenPrivateMessage(selectedRow_ ? selectedRow_() : 0); });
  for (QWidget* w :
       std::initializer_list<QWidget*>{addLine, clearInput, withNick, privateMessage}) {
    row->addWidget(w);
  }
  row->addStretch(1);
  return bar;
}

QWidget* ChatPage::BuildPrivatePanel() {
  privatePanel_ = new QWidget(this);
  privatePanel_->setObjectName(u"Panel12"_s);
  auto* row = new QHBoxLayout(privatePanel_);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new QLabel(u"Личное сообщение:"_s, privatePanel_));
  privateText_ = new QLineEdit(privatePanel_);
  privateText_->setObjectName(u"Edit11"_s);
  row->addWidget(privateText_, 1);
  auto* send = Button(privatePanel_, "ButtonSendPrivate", u"Отправить"_s);
  row->addWidget(send);
  connect(send, &QPushButton::clicked, this, [this] {
    relay_.SendPrivateMessage(privateText_->text());
    privateText_->clear();
  });
  privatePanel_->hide();
  return privatePanel_;
}

void ChatPage::OpenPrivateMessage(quint64 rowId) {
  if (relay_.OpenPrivateMessage(rowId)) {
    privateText_->setFocus();
  }
}

void ChatPage::Wrap(const QString& open, const QString& close) {
  QTextCursor cursor = input_->textCursor();
  // The selection comes with paragraph separators; the text goes out with line breaks.
  const QString selected = cursor.selectedText().replace(QChar::ParagraphSeparator, u'\n');
  cursor.insertText(open + selected + close);
  input_->setTextCursor(cursor);
  input_->setFocus();
}

void ChatPage::AddViewLine(const QString& line) {
  auto* item = new QListWidgetItem(view_);
  item->setData(MiniHtmlDelegate::kLineRole, line);
  item->setData(MiniHtmlDelegate::kSafeRole, MiniHtmlSanitizer::Sanitize(line));
  view_->scrollToBottom();
}

void ChatPage::Copy(bool html) {
  const int line = view_->currentRow();
  if (line < 0) {
    return;  // no line selected: nothing happens
  }
  QGuiApplication::clipboard()->setText(relay_.CopyMessage(line, html));
}

void ChatPage::Send() {
  relay_.SendOperatorMessage(input_->toPlainText());
  AfterSend();
}

void ChatPage::SendStation() {
  relay_.SendStationLine(input_->toPlainText());
  AfterSend();
}

void ChatPage::SendWithNick() {
  const QColor colour = colours_->currentData().value<QColor>();
  relay_.SendWithNick(nick_->currentText(),
                      ChatRelay::ColorConvert(colour.red(), colour.green(), colour.blue()),
                      input_->toPlainText());
  AfterSend();
}

void ChatPage::AfterSend() {
  input_->clear();
  input_->setFocus();
}

bool ChatPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == input_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      Send();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tw
