/*
 * Connects the chat widgets to the relay, which holds the conversation. Text typed in Edit8 is
 * optionally wrapped in tags, handed to the relay by one of three send paths, and then cleared.
 * Lines come back through the relay's signals and are appended to the list, with a sanitised copy
 * beside the original. List rows double as line numbers for the relay when copying, so the
 * handlers for added, cleared and dropped lines must keep the two in step.
 */
#include "shell/ChatPage.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "chat/ChatRelay.h"
#include "chat/MiniHtmlSanitizer.h"
#include "shell/Binding.h"
#include "shell/MiniHtmlDelegate.h"
#include "shell/MiniHtmlLabel.h"
#include "shell/ui_ChatPage.h"
#include "station/Station.h"

namespace tw {

using namespace Qt::StringLiterals;

namespace {

constexpr int kInputLines = 4;   // the input box's height in lines
constexpr int kSwatchSize = 12;  // the colour list's samples, in pixels

struct Format {
  // The button's object name in the form. BindFormatBar finds the button by it at run time, so
  // renaming one means changing both.
  const char* name;
  const char16_t* open;
  const char16_t* close;
};

// The formatting tool bar over the input box: each wraps the selection in its pair.
constexpr Format kFormats[] = {
    {"ToolButtonBold", u"<b>", u"</b>"},
    {"ToolButtonItalic", u"<i>", u"</i>"},
    {"ToolButtonUnderline", u"<u>", u"</u>"},
    {"ToolButtonStrike", u"<s>", u"</s>"},
    {"ToolButtonBlink", u"<blink>", u"</blink>"},
    {"ToolButtonSup", u"<sup>", u"</sup>"},
    {"ToolButtonSub", u"<sub>", u"</sub>"},
    {"ToolButtonLink", u"<a href=\"http://\">", u"</a>"},
};

// The standard colours of the colour list: the name the tag carries (which players know),
// the name the operator reads, the colour.
struct Colour {
  const char16_t* name;
  const char16_t* shown;
  // Written as 0xRRGGBB without alpha. QColor ignores the alpha of a QRgb and makes the colour
  // opaque, so 0x808000 is red 128, green 128, blue 0.
  QRgb rgb;
};
constexpr Colour kColours[] = {
    {u"clBlack", u"Чёрный", 0x000000},       {u"clMaroon", u"Бордовый", 0x800000},
    {u"clGreen", u"Зелёный", 0x008000},      {u"clOlive", u"Оливковый", 0x808000},
    {u"clNavy", u"Тёмно-синий", 0x000080},   {u"clPurple", u"Фиолетовый", 0x800080},
    {u"clTeal", u"Сине-зелёный", 0x008080},  {u"clGray", u"Серый", 0x808080},
    {u"clSilver", u"Серебристый", 0xC0C0C0}, {u"clRed", u"Красный", 0xFF0000},
    {u"clLime", u"Салатовый", 0x00FF00},     {u"clYellow", u"Жёлтый", 0xFFFF00},
    {u"clBlue", u"Синий", 0x0000FF},         {u"clFuchsia", u"Розовый", 0xFF00FF},
    {u"clAqua", u"Голубой", 0x00FFFF},       {u"clWhite", u"Белый", 0xFFFFFF},
};
// Qt::UserRole already holds the item's QColor, so the tag's name needs a role of its own.
constexpr int kTagNameRole = Qt::UserRole + 1;

}  // namespace

ChatPage::ChatPage(Station& station, QWidget* parent)
    : QWidget(parent), relay_(station.Relay()), ui_(std::make_unique<Ui::ChatPage>()) {
  ui_->setupUi(this);
  auto* delegate = new MiniHtmlDelegate(ui_->HTMListBox1);
  ui_->HTMListBox1->setItemDelegate(delegate);
  // Lays out the rows in batches, so a long chat does not hold up the window.
  ui_->HTMListBox1->setLayoutMode(QListView::Batched);
  auto* copy = new QAction(u"Скопировать сообщение"_s, ui_->HTMListBox1);
  auto* copyHtml = new QAction(u"Скопировать сообщение (HTML)"_s, ui_->HTMListBox1);
  connect(copy, &QAction::triggered, this, [this] { Copy(false); });
  connect(copyHtml, &QAction::triggered, this, [this] { Copy(true); });
  ui_->HTMListBox1->addActions({copy, copyHtml});
  // A limit that follows the font: a line spacing of 18 pixels gives 72.
  ui_->Edit8->setMaximumHeight(ui_->Edit8->fontMetrics().lineSpacing() * kInputLines);
  // Lets eventFilter see Enter before the input box turns it into a new line.
  ui_->Edit8->installEventFilter(this);
  ui_->Edit13->setCurrentIndex(0);
  ui_->Panel12->hide();
  BindViewCommands();
  BindFormatBar();
  connect(ui_->Button20, &QPushButton::clicked, this, &ChatPage::Send);
  connect(ui_->Button22, &QPushButton::clicked, this, &ChatPage::SendStation);
  connect(ui_->ButtonSendPrivate, &QPushButton::clicked, this, [this] {
    relay_.SendPrivateMessage(ui_->Edit11->text());
    ui_->Edit11->clear();
  });

  bindings_.Show(relay_.LastMessageLabel,
                 [this](const QString& text) { ui_->HTMLabel1->SetMiniHtml(text); });
  bindings_.Show(relay_.PrivatePanelVisible,
                 [this](bool visible) { ui_->Panel12->setVisible(visible); });
  // The private panel names whom it writes to.
  bindings_.Show(relay_.PrivateRecipient, [this](const QString& nick) {
    ui_->LabelPrivate->setText(nick.isEmpty() ? u"Личное сообщение:"_s
                                              : u"Личное сообщение для "_s + nick + u':');
    ui_->LabelPrivate->setToolTip(nick);
  });
  // Lines the relay already holds are added before LineAdded is connected; later ones arrive by
  // the signal, so each is shown once and in order.
  for (const QString& line : relay_.ChatView()) {
    AddViewLine(line);
  }
  connect(&relay_, &ChatRelay::LineAdded, this, &ChatPage::AddViewLine);
  connect(&relay_, &ChatRelay::ViewCleared, this, [this, delegate] {
    ui_->HTMListBox1->clear();
    delegate->Forget();
  });
  connect(&relay_, &ChatRelay::OldestLinesDropped, this, [this, delegate](int n) {
    for (int i = 0; i < n && ui_->HTMListBox1->count() > 0; ++i) {
      // takeItem hands over ownership, so the item must be deleted here. Row 0 is taken every time
      // because the remaining rows move up. The count check ends the loop if fewer than n rows are
      // left.
      delete ui_->HTMListBox1->takeItem(0);
    }
    delegate->Forget();  // the rows were renumbered
  });
}

ChatPage::~ChatPage() = default;

void ChatPage::BindViewCommands() {
  Bind(ui_->EditDeleteLine, relay_.Options.DeleteLineNumber);
  connect(ui_->ToolButtonClearView, &QPushButton::clicked, &relay_, &ChatRelay::ClearView);
  connect(ui_->ButtonSaveChat, &QPushButton::clicked, this, [this] { relay_.SaveChat(); });
  connect(ui_->ButtonCopy, &QPushButton::clicked, this, [this] { Copy(false); });
  connect(ui_->ButtonDeleteLine, &QPushButton::clicked, &relay_,
          &ChatRelay::DeleteLineInPlayersChat);
  connect(ui_->ButtonClearPlayersChat, &QPushButton::clicked, &relay_,
          &ChatRelay::ClearPlayersChat);
}

// Relies on setupUi having run, since the buttons are looked up among the page's children.
void ChatPage::BindFormatBar() {
  for (const Format& f : kFormats) {
    auto* button = findChild<QToolButton*>(QString::fromLatin1(f.name));
    const QString open = QString::fromUtf16(f.open);
    const QString close = QString::fromUtf16(f.close);
    // The strings are captured by value because the lambda outlives this loop.
    connect(button, &QToolButton::clicked, this, [this, open, close] { Wrap(open, close); });
  }
  QComboBox* colours = ui_->ColorBox1;
  for (const Colour& c : kColours) {
    QPixmap swatch(kSwatchSize, kSwatchSize);
    swatch.fill(QColor(c.rgb));
    // The last argument lands in Qt::UserRole, where SendWithNick reads the colour back through
    // currentData().
    colours->addItem(QIcon(swatch), QString::fromUtf16(c.shown), QColor(c.rgb));
    colours->setItemData(colours->count() - 1, QString::fromUtf16(c.name), kTagNameRole);
  }
  colours->setCurrentIndex(0);
  // activated comes from the operator's choice alone, even when the same colour is picked again,
  // so one colour can be applied to several selections in turn. Setting the index in code inserts
  // no tag.
  connect(colours, &QComboBox::activated, this, [this, colours](int index) {
    Wrap(u"<font color=\""_s + colours->itemData(index, kTagNameRole).toString() + u"\">"_s,
         u"</font>"_s);
  });
  connect(ui_->ToolButtonAddLine, &QToolButton::clicked, this,
          [this] { ui_->Edit8->appendPlainText(QString()); });
  connect(ui_->ToolButtonClearInput, &QToolButton::clicked, ui_->Edit8, &QPlainTextEdit::clear);
  connect(ui_->ToolButtonSendWithNick, &QToolButton::clicked, this, &ChatPage::SendWithNick);
  // Without a selectedRow_ callback the relay is asked with row id 0.
  connect(ui_->ToolButtonPrivate, &QToolButton::clicked, this,
          [this] { OpenPrivateMessage(selectedRow_ ? selectedRow_() : 0); });
}

// The relay decides whether a private message can be opened; focus moves to its input only when it
// agrees.
void ChatPage::OpenPrivateMessage(quint64 rowId) {
  if (relay_.OpenPrivateMessage(rowId)) {
    ui_->Edit11->setFocus();
  }
}

// With "hi" selected, the bold button leaves "<b>hi</b>". With nothing selected the bare pair is
// inserted at the cursor.
void ChatPage::Wrap(const QString& open, const QString& close) {
  QTextCursor cursor = ui_->Edit8->textCursor();
  // The selection comes with paragraph separators; the text goes out with line breaks.
  const QString selected = cursor.selectedText().replace(QChar::ParagraphSeparator, u'\n');
  // Inserting replaces the selection in one step, so a single undo restores it.
  cursor.insertText(open + selected + close);
  // textCursor() returned a copy, so the box has to be given it back; the cursor then stands after
  // the closing tag.
  ui_->Edit8->setTextCursor(cursor);
  ui_->Edit8->setFocus();
}

// The item keeps the line twice: as received under kLineRole, and sanitised under kSafeRole. Any
// change to how lines are stored must fill both roles.
void ChatPage::AddViewLine(const QString& line) {
  auto* item = new QListWidgetItem(ui_->HTMListBox1);
  item->setData(MiniHtmlDelegate::kLineRole, line);
  item->setData(MiniHtmlDelegate::kSafeRole, MiniHtmlSanitizer::Sanitize(line));
  ui_->HTMListBox1->scrollToBottom();
}

// The row is passed as the relay's line number, and the relay supplies the text, as HTML or not,
// instead of the list item.
void ChatPage::Copy(bool html) {
  const int line = ui_->HTMListBox1->currentRow();
  if (line < 0) {
    return;  // no line selected: nothing happens
  }
  QGuiApplication::clipboard()->setText(relay_.CopyMessage(line, html));
}

void ChatPage::Send() {
  relay_.SendOperatorMessage(ui_->Edit8->toPlainText());
  AfterSend();
}

void ChatPage::SendStation() {
  relay_.SendStationLine(ui_->Edit8->toPlainText());
  AfterSend();
}

// The nick and its colour are sent as separate values beside the text. The colour is the one now
// chosen in the list, the same list that inserts font tags.
void ChatPage::SendWithNick() {
  const QColor colour = ui_->ColorBox1->currentData().value<QColor>();
  relay_.SendWithNick(ui_->Edit13->currentText(),
                      ChatRelay::ColorConvert(colour.red(), colour.green(), colour.blue()),
                      ui_->Edit8->toPlainText());
  AfterSend();
}

// Shared by the three sends from Edit8, which read the text before calling this. The private
// message has its own box and clears it itself.
void ChatPage::AfterSend() {
  ui_->Edit8->clear();
  ui_->Edit8->setFocus();
}

bool ChatPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui_->Edit8 && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad's Enter carries KeypadModifier, so that flag is masked out and both Enter keys
    // send. With Shift or Ctrl held the key passes on to the input box.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      Send();
      // Marks the key as handled; otherwise the box just cleared would receive a line break.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tw
