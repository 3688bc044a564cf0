/*
 * Builds the news page from two groups, a one-line message and a longer "Last News" text with a
 * formatting bar, and passes their commands to the News object. That object holds the texts: the
 * editor writes each change into LastNewsText and is rewritten only when the stored text differs
 * from its own. The preview shows the Preview value from News and does not read the editor. Line
 * ends are converted on the way in and out, so the comparison is made in the station's form.
 */
#include "shell/NewsPage.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTextCursor>
#include <QToolBar>
#include <QVBoxLayout>
#include <limits>

#include "audience/News.h"
#include "shell/CommandIcons.h"
#include "shell/FormTidy.h"
#include "shell/ToolCommand.h"

namespace tw {

using namespace Qt::StringLiterals;

namespace {

// The editor holds lines as Qt does (LF); the station's text carries CR LF.
QString FromEditor(const QString& text) {
  return News::WithCrLf(text);
}
QString ToEditor(const QString& text) {
  // The replacement below finds CR LF pairs only, so the text is first brought to that form;
  // "a\r\nb" then reaches the editor as "a\nb".
  QString t = News::WithCrLf(text);
  t.replace(u"\r\n"_s, u"\n"_s);
  return t;
}

}  // namespace

// The name becomes the button's object name, and a null close marks a tag that stands alone. The
// list is static and constant because the button handlers keep references to its entries for as
// long as the page lives.
const std::vector<NewsPage::Format>& NewsPage::Formats() {
  static const std::vector<Format> formats = {
      {"ToolButton81", u"<b>", u"</b>"},
      {"ToolButton82", u"<i>", u"</i>"},
      {"ToolButton83", u"<u>", u"</u>"},
      {"ToolButton84", u"<s>", u"</s>"},
      {"ToolButton86", u"<sub>", u"</sub>"},
      {"ToolButton87", u"<sup>", u"</sup>"},
      {"ToolButton96", u"<br>", nullptr},
      {"ToolButton103", u"<hr>", nullptr},
      {"ToolButton99", u"<font>", u"</font>"},
      {"ToolButton100", u"<p align=\"left\">", u"</p>"},
      {"ToolButton101", u"<p align=\"center\">", u"</p>"},
      {"ToolButton102", u"<p align=\"right\">", u"</p>"},
      {"ToolButton94", u"<a href=\"http://\">", u"</a>"},
  };
  return formats;
}

NewsPage::NewsPage(News& news, QWidget* parent) : QWidget(parent), news_(news) {
  setObjectName(u"PageNews"_s);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(BuildMessage());
  layout->addWidget(BuildLastNews(), 1);
}

QWidget* NewsPage::BuildMessage() {
  auto* group = new QGroupBox(u"Сообщение"_s, this);
  auto* h = new QHBoxLayout(group);
  auto* line = new QLineEdit(group);
  line->setObjectName(u"Edit4"_s);
  bindings_.Line(line, news_.NewsLine());
  // The line is as wide as a long message in a settings form, with its commands right after
  // it: on a wide screen the buttons stay by the text they send.
  FormTidy::CapOwnRow(line);
  h->addWidget(line, 1);
  auto* announce = new QPushButton(u"Объявить"_s, group);
  announce->setObjectName(u"Button8"_s);
  connect(announce, &QPushButton::clicked, this, [this] { news_.Announce(); });
  h->addWidget(announce);
  auto* show = new QPushButton(u"Просмотр"_s, group);
  show->setObjectName(u"Button33"_s);
  connect(show, &QPushButton::clicked, this, &NewsPage::ShowNewsLine);
  h->addWidget(show);
  h->addStretch(0);
  return group;
}

void NewsPage::ShowNewsLine() {
  auto* box = new QMessageBox(QMessageBox::Information, u"Новости радиостанции"_s,
                              news_.NewsLine().Get(), QMessageBox::Ok, window());
  box->setObjectName(u"NewsLineBox"_s);
  // With automatic detection a line containing tags could be rendered as rich text; this shows the
  // characters as typed.
  box->setTextFormat(Qt::PlainText);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // Unlike exec, open returns at once and blocks only the parent window. The box therefore cannot
  // live on the stack and deletes itself when closed.
  box->open();
}

namespace {

// A tag with attributes shows as its name (with the alignment's arrow); its hint is the
// whole tag. The formatting bar then fits its group at the window's first width.
QString ShortCaption(const QString& open) {
  // A tag without a space has no attributes and is its own caption, as with "<sub>".
  const qsizetype space = open.indexOf(u' ');
  if (space < 0) {
    return open;
  }
  // "<p align="center">" is cut at the space to "<p", closed to "<p>" and given its arrow, which
  // tells the three paragraph buttons apart. The link tag has no alignment and becomes plain
  // "<a>".
  QString caption = open.left(space) + u'>';
  if (open.contains(u"\"left\""_s)) {
    caption += u" ⇤"_s;
  } else if (open.contains(u"\"center\""_s)) {
    caption += u" ↔"_s;
  } else if (open.contains(u"\"right\""_s)) {
    caption += u" ⇥"_s;
  }
  return caption;
}

}  // namespace

QWidget* NewsPage::BuildLastNews() {
  auto* group = new QGroupBox(u"Последние новости \"Last News\""_s, this);
  auto* v = new QVBoxLayout(group);
  // Two rows: the commands with the build field, then the formatting buttons.
  auto* commands = new QToolBar(group);
  commands->setObjectName(u"ToolBarLastNews"_s);
  commands->setToolButtonStyle(Qt::ToolButtonTextOnly);
  auto* formatting = new QToolBar(group);
  formatting->setObjectName(u"ToolBarLastNewsFormat"_s);
  formatting->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // Adds one command to the given bar and connects it with the page as context, so the handler
  // ends with the page. The action is returned for callers that adjust it further.
  const auto button = [this](QToolBar* bar, const char* name, const QString& text,
                             const QString& hint, auto action) {
    QAction* command = AddToolCommand(bar, QString::fromLatin1(name), text, hint);
    connect(command, &QAction::triggered, this, action);
    return command;
  };
  button(commands, "Button10", u"Отправить"_s, QString(), [this] { news_.SendLastNews(); });
  commands->addSeparator();
  button(commands, "ToolButton89", u"Очистить"_s, u"Очистить"_s, [this] { news_.Clear(); });
  button(commands, "ToolButton90", u"Загрузить"_s, u"Загрузить"_s, [this] { news_.LoadCommand(); });
  button(commands, "ToolButton91", u"Сохранить"_s, u"Сохранить"_s, [this] { news_.SaveCommand(); });
  QAction* saveAs = button(commands, "ToolButton98", u"Сохранить как..."_s, u"Сохранить как..."_s,
                           [this] { news_.SaveAsCommand(); });
  saveAs->setIcon(CommandIcon("document-save"));  // in the overflow menu of a narrow bar
  commands->addSeparator();
  auto* build = new QSpinBox(commands);
  build->setObjectName(u"SpinEdit7"_s);
  // A spin box starts with a range of 0 to 99 and would clamp a bound value outside it; the full
  // range leaves the value unchanged.
  build->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  build->setToolTip(u"Укажите для каких сборок будет выслана новость"_s);
  bindings_.Spin(build, news_.NewsBuild);
  commands->addWidget(build);
  for (const Format& f : Formats()) {
    const QString open = QString::fromUtf16(f.open);
    // Capturing f by reference is valid after the loop because it names an entry of the static
    // list, not a copy on the stack.
    button(formatting, f.name, ShortCaption(open), open, [this, &f] { ApplyFormat(f); });
    const QString name = QString::fromLatin1(f.name);
    // Groups as the tool bar separates them: styles, breaks, font, paragraphs, the link.
    if (name == u"ToolButton87"_s || name == u"ToolButton103"_s || name == u"ToolButton99"_s ||
        name == u"ToolButton102"_s) {
      // The separator follows the last button of a group. The link button ends the bar and is not
      // in the test, so no separator trails it.
      formatting->addSeparator();
    }
  }
  v->addWidget(commands);
  v->addWidget(formatting);

  auto* row = new QHBoxLayout;
  editor_ = new QPlainTextEdit(group);
  editor_->setObjectName(u"EditLastNews"_s);
  bindings_.Show(news_.LastNewsText, [this](const QString& text) {
    // Typing sets LastNewsText, and the changed value can come back here. Equal text is left
    // alone, since setPlainText would move the cursor to the start and clear the undo history on
    // each keystroke.
    if (FromEditor(editor_->toPlainText()) != text) {
      editor_->setPlainText(ToEditor(text));
    }
  });
  // Connected after the binding above, so text placed in the editor while that binding is made is
  // not written back to the station.
  connect(editor_, &QPlainTextEdit::textChanged, this,
          [this] { news_.LastNewsText.Set(FromEditor(editor_->toPlainText())); });
  row->addWidget(editor_, 1);
  preview_ = new QLabel(group);
  preview_->setObjectName(u"HTMLabel2"_s);
  preview_->setTextFormat(Qt::RichText);
  preview_->setWordWrap(true);
  preview_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  preview_->setOpenExternalLinks(false);
  preview_->setMinimumWidth(250);
  bindings_.Show(news_.Preview, [this](const QString& html) { preview_->setText(html); });
  row->addWidget(preview_, 1);
  v->addLayout(row, 1);
  return group;
}

void NewsPage::ApplyFormat(const Format& format) {
  QTextCursor cursor = editor_->textCursor();
  QString text = QString::fromUtf16(format.open);
  // A tag with a close wraps the selection: "news" becomes "<b>news</b>", and with nothing
  // selected the empty pair is inserted. A tag without one takes the place of the selection.
  if (format.close) {
    // A selection over several lines comes with paragraph separators; put the lines back.
    QString selected = cursor.selectedText();
    selected.replace(QChar::ParagraphSeparator, u'\n');
    text += selected + QString::fromUtf16(format.close);
  }
  // The insertion replaces the selection and fires textChanged, so the stored text follows without
  // a separate call.
  cursor.insertText(text);
  editor_->setTextCursor(cursor);
  // Returns the keyboard from the tool bar to the editor, with the cursor behind the inserted
  // text.
  editor_->setFocus();
}

}  // namespace tw
