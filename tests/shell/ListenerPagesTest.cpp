/*
 * Checks the listener, ban list, settings and notice pages as thin views over the station: each
 * test builds a page on a started station, finds its controls by object name, then changes one
 * side and reads the other. Changes go both ways, from a control into the station's state and from
 * that state back into the control, and the checks follow at once with no waiting. Messages to the
 * operator go to a recording prompt, so a refusal shows up as an entry in its calls. The ban test
 * leans on the order of its steps, because each step works on the rows the previous one left.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include "chat/ListenerServers.h"
#include "shell/BanListPage.h"
#include "shell/ListenerSettingsPage.h"
#include "shell/ListenersPage.h"
#include "shell/NoticeTextsPage.h"
#include "station/Station.h"
#include "support/TestSupport.h"

namespace tw {
namespace {

using namespace Qt::StringLiterals;

// Members are destroyed in reverse order, so the station goes before the prompt and the folder it
// was made with. A page is a local of its test and is gone before either.
class ListenerPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    station = test::MakeStation(dir.path(), prompt);
    station->Start();
  }
  QTemporaryDir dir;
  test::RecordingPrompt prompt;
  std::unique_ptr<Station> station;
};

TEST_F(ListenerPagesTest, ListenersPageShowsRowsStreamClientsAndToggles) {
  ListenersPage page(*station);
  auto* list = page.findChild<QTreeWidget*>(u"ClientList"_s);
  auto* memo = page.findChild<QListWidget*>(u"Memo1"_s);
  ASSERT_TRUE(list && memo);
  EXPECT_EQ(page.findChild<QLabel*>(u"LabelLastListener"_s)->text(), u"Последний: -"_s);
  // Never narrower than a caption: "Цвет" is never cut.
  for (int i = 0; i < 5; ++i) {
    const int caption =
        list->header()->fontMetrics().horizontalAdvance(list->headerItem()->text(i));
    // The comparison is strict: a column exactly as wide as its caption text would leave nothing
    // for the header's own margins.
    EXPECT_GT(list->columnWidth(i), caption) << i;
  }

  ListenerConnection row;
  row.Nick = u"Ann"_s;
  row.Version = u"0.6"_s;
  row.Address = u"10.0.0.1"_s;
  row.Colour = u"FF0000"_s;
  station->Listeners().List().Append(row);
  ASSERT_EQ(list->topLevelItemCount(), 1);
  // No ping counter was set for this row, and the column then reads 1, not an empty cell.
  EXPECT_EQ(list->topLevelItem(0)->text(4), u"1"_s);

  row.Nick = u"Bob"_s;
  // Append returns the row's id, and later calls use that id rather than a position. Ids stay
  // valid when rows move: removing Ann below shifts Bob from index 1 to index 0.
  const quint64 bob = station->Listeners().List().Append(row);
  station->Listeners().List().SetPingCounter(bob, u"7"_s);
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(list->topLevelItem(1)->text(4), u"7"_s);
  station->Listeners().List().Remove(station->Listeners().List().Rows()[0].Id);
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(list->topLevelItem(0)->text(0), u"Bob"_s);

  // The stream's clients one by one, and all at once.
  const auto memoLines = [memo] {
    QStringList lines;
    for (int i = 0; i < memo->count(); ++i) {
      lines << memo->item(i)->text();
    }
    return lines;
  };
  // Each list replaces the one before, and the order covers the different kinds of change: growth
  // at the end, removal from the middle (a, b, c to a, c), removal of the first, then lists that
  // share nothing with the one before.
  const QStringList steps[] = {
      {u"a"_s}, {u"a"_s, u"b"_s}, {u"a"_s, u"b"_s, u"c"_s},      {u"a"_s, u"c"_s},
      {u"c"_s}, {u"x"_s, u"y"_s}, {u"10.0.0.1"_s, u"10.0.0.2"_s}};
  for (const QStringList& clients : steps) {
    station->Listeners().StreamListenersChanged(clients);
    EXPECT_EQ(memoLines(), clients);
  }
  // The record is the largest list seen, not the latest: the third step had three clients, while
  // the last one had two.
  EXPECT_EQ(page.findChild<QLabel*>(u"PanelRecord"_s)->text(), u"3"_s);

  auto* toggle = page.findChild<QToolButton*>(u"ToolButton69"_s);
  ASSERT_TRUE(toggle);
  EXPECT_EQ(toggle->toolTip(), u"Отображать колонку IP адреса"_s);
  // The width has to be read before hiding, since Qt reports 0 for a hidden column.
  const int shown = list->columnWidth(2);
  toggle->setChecked(false);
  EXPECT_TRUE(list->isColumnHidden(2));
  toggle->setChecked(true);
  EXPECT_EQ(list->columnWidth(2), shown);  // back at its width
}

TEST_F(ListenerPagesTest, BanPageEditorAddsAndEditsThroughTheCore) {
  BanListPage page(*station);
  auto* list = page.findChild<QTreeWidget*>(u"ListBox1"_s);
  auto* address = page.findChild<QLineEdit*>(u"BanAddress"_s);
  auto* button = page.findChild<QPushButton*>(u"BanEditorButton"_s);
  ASSERT_TRUE(list && address && button);
  EXPECT_EQ(button->text(), u"Добавить"_s);

  // The field keeps every key typed; an address that is not whole adds nothing and is
  // refused with a message naming it.
  for (const QString& text :
       {u"0.0.0.0"_s, u"1.2"_s, u"127.0.0."_s, u"01.2.3.4"_s, u"999.1.1.1"_s, u"1.2.3.256"_s}) {
    // Keys are sent one at a time because setText would bypass the handling of typed input. For
    // the digit 7 the code is Key_0 + 7, which is Key_7, and the event's text is what the line
    // edit inserts.
    address->clear();
    for (const QChar c : text) {
      QKeyEvent key(QEvent::KeyPress, c == u'.' ? Qt::Key_Period : Qt::Key_0 + (c.unicode() - '0'),
                    Qt::NoModifier, QString(c));
      QApplication::sendEvent(address, &key);
    }
    EXPECT_EQ(address->text(), text);
    // Clearing here ties the single expected call to this click and not to an earlier address.
    prompt.calls.clear();
    button->click();
    EXPECT_EQ(list->topLevelItemCount(), 0) << text.toStdString();
    ASSERT_EQ(prompt.calls.size(), 1u) << text.toStdString();
    EXPECT_TRUE(prompt.calls[0].text.contains(text)) << prompt.calls[0].text.toStdString();
  }
  // The reason is left blank, so the row gets the placeholder text in its third column.
  address->setText(u"10.1.2.3"_s);
  button->click();
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(list->topLevelItem(0)->text(2), u"Не указана"_s);
  EXPECT_EQ(station->Stats().BannedAddressCount, 1);

  // The same button serves adding and editing. After StartEdit(0) its click rewrites row 0, so the
  // row count must stay at 1.
  page.Editor().StartEdit(0);
  EXPECT_EQ(button->text(), u"Редактировать"_s);
  list->setCurrentItem(list->topLevelItem(0));
  page.findChild<QPlainTextEdit*>(u"BanReason"_s)->setPlainText(u"spam"_s);
  button->click();
  EXPECT_EQ(list->topLevelItem(0)->text(2), u"spam"_s);
  EXPECT_EQ(list->topLevelItemCount(), 1);

  // Saving where nothing can be written is shown to the operator.
  prompt.nextFile = dir.path() + u"/no/such/folder/bans.txt"_s;
  // The folders in the chosen path do not exist, so the write fails.
  page.SaveClicked();
  ASSERT_FALSE(prompt.calls.empty());
  // The last entry is examined because the refusal of the final bad address is still in the list,
  // so a list that is not empty proves nothing by itself.
  EXPECT_EQ(prompt.calls.back().what, u"FailureBox"_s);
  page.RemoveClicked();
  EXPECT_EQ(list->topLevelItemCount(), 0);
}

TEST_F(ListenerPagesTest, SettingsControlsAreTheCoreState) {
  ListenerSettingsPage page(*station);
  ListenerOptions& o = station->Listeners().Options;
  auto* dialect = page.findChild<QComboBox*>(u"ComboBoxPROTO"_s);
  ASSERT_TRUE(dialect);
  EXPECT_EQ(dialect->currentText(), u"ARCP2 (версии: 0.5 - 0.6.4)"_s);
  dialect->setCurrentIndex(0);
  EXPECT_EQ(o.Dialect.Get(), ChatDialect::Arcp1);
  EXPECT_EQ(station->Listeners().NowPlayingTag.Get(), u"ID3"_s);

  auto* unique = page.findChild<QCheckBox*>(u"CheckBox63"_s);
  ASSERT_TRUE(unique && unique->isChecked());
  // The first direction is control to option. The timeout below goes the other way, from option to
  // spin box.
  unique->setChecked(false);
  EXPECT_FALSE(o.UniqueNicks.Get());
  o.PingTimeout.Set(12);
  EXPECT_EQ(page.findChild<QSpinBox*>(u"SpinEdit9"_s)->value(), 12);
  EXPECT_TRUE(page.findChild<QRadioButton*>(u"sRadioButton5"_s)->isChecked());
  page.findChild<QRadioButton*>(u"sRadioButton6"_s)->click();
  EXPECT_EQ(o.Ban.Get(), BanKind::Forever);
  // This button is checked together with the ban choice clicked above, so the two must belong to
  // separate exclusive groups.
  EXPECT_TRUE(page.findChild<QRadioButton*>(u"RadioButton17"_s)->isChecked());

  // A port change while the server is open is refused, and the field shows the old port. Both
  // servers on free ports: a station someone runs on this machine may hold the default one.
  station->Listeners().ChatPort.Set(0);
  station->Listeners().ServicePort.Set(0);
  // The refusal below depends on the servers being open, so this has to come before the port is
  // edited. The setting itself stays 0 even though a real port is in use, which is why 0 is the
  // old value the field returns to.
  ASSERT_TRUE(station->Listeners().OpenListenerServers());
  auto* port = page.findChild<QSpinBox*>(u"sSpinEdit2"_s);
  port->setValue(4321);
  EXPECT_EQ(port->value(), 0);
  EXPECT_EQ(station->Listeners().ServicePort.Get(), 0);
}

TEST_F(ListenerPagesTest, NoticeTextsAreEditedInPlace) {
  NoticeTexts& notices = station->Listeners().Options.Notices;
  NoticeTextsPage page(notices);
  auto* list = page.findChild<QTreeWidget*>(u"NoticeList"_s);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->topLevelItemCount(), 4);
  EXPECT_EQ(list->topLevelItem(2)->text(0), u"Вы заблокированы!"_s);
  EXPECT_EQ(list->topLevelItem(2)->text(1), u"Бан по IP адресу"_s);
  // Changing an item's text from code raises the same change signal as an edit by hand, so this
  // takes the route of an operator's edit. Row 2 is tied to NoticeBanned, and a reordering of the
  // rows would break these checks.
  list->topLevelItem(2)->setText(0, u"Нет"_s);
  EXPECT_EQ(notices.NoticeBanned.Get(), u"Нет"_s);
}

}  // namespace
}  // namespace tw
