/*
 * Drives the new station dialog and the publication pages through widgets found by object name,
 * and checks what comes out on the other side: the player settings file, the clipboard, the
 * recorded prompts and the station's own fields. ShellTest supplies a started station in a
 * temporary folder and its window; NewStationTest narrows the lookup to the dialog. Fields are set
 * first and the button clicked after, because the handler runs before click() returns and its
 * results are read at once.
 */
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

#include "platform/text/LineFile.h"
#include "publication/Connectivity.h"
#include "publication/PlayerSettingsFile.h"
#include "publication/Publication.h"
#include "shell/NewStationDialog.h"
#include "shell/ShellFixture.h"

using namespace Qt::StringLiterals;

namespace tw::test {
namespace {

// The check number wraps as 32-bit signed arithmetic does, and an identifier that is no
// integer gives none.
TEST(PlayerSettingsFile, CheckNumberWrapsAt32Bits) {
  struct Case {
    const char16_t* id;
    qint32 factor;
    std::optional<qint32> expected;
  };
  // The factor multiplies the identifier: 1000 * 7919 = 7919000. The wrapped case multiplies as
  // unsigned, where overflow is defined as modulo 2^32, and converts to signed afterwards; a
  // signed overflow would be undefined behaviour.
  const Case cases[] = {
      {u"1000", 7919, 7919000},
      {u"123456789", 7919, qint32(quint32(123456789u * 7919u))},  // -1632071029, wrapped
      {u"-5", 3, -15},
      {u"12ab", 7919, std::nullopt},
      {u"", 7919, std::nullopt},
      {u"99999999999", 7919, std::nullopt},  // not a 32-bit integer at all
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlayerSettingsFile::CheckNumber(QString::fromUtf16(c.id), c.factor), c.expected)
        << QString::fromUtf16(c.id).toStdString();
  }
  // The table's expected value is itself computed with a wrap, so the sign is checked apart from
  // it.
  EXPECT_LT(*PlayerSettingsFile::CheckNumber(u"123456789"_s, 7919), 0);
}

class NewStationTest : public ShellTest {
 protected:
  NewStationDialog* Dialog() { return Find<NewStationDialog>("TNewStationF"); }
  // Looks below the dialog and not in the whole window, because names repeat: RadioButton2 is the
  // fixed address choice here and the page probe on the connection page. EXPECT is used since
  // ASSERT cannot leave a function that returns a value.
  template <typename T>
  T* InDialog(const char* name) {
    T* found = Dialog()->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  void Create() { InDialog<QPushButton>("ButtonCreate")->click(); }
};

TEST_F(NewStationTest, FixedAddressWritesTheFourLineFile) {
  NewStationDialog* dialog = Dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), u"Создание радиостанции"_s);
  EXPECT_EQ(InDialog<QTabWidget>("PageControl1")->currentIndex(), 0);
  EXPECT_EQ(InDialog<QLineEdit>("Edit1")->text(), station->Profile().Id.Get());
  EXPECT_EQ(InDialog<QSpinBox>("Edit3")->value(), 1700);
  EXPECT_FALSE(InDialog<QLineEdit>("Edit4")->isEnabled());

  InDialog<QRadioButton>("RadioButton2")->setChecked(true);
  EXPECT_TRUE(InDialog<QLineEdit>("Edit4")->isEnabled());
  EXPECT_FALSE(InDialog<QLineEdit>("Edit2")->isEnabled());
  InDialog<QLineEdit>("Edit4")->setText(u"192.168.0.10"_s);
  Create();
  // A file that was not written reads as an empty list, so the comparison below fails instead of
  // an empty optional being dereferenced.
  const QStringList lines = LineFile::Read(dir.path() + u"/sonvale.ini"_s).value_or(QStringList());
  // The identifier itself is not in this form of the file; it enters through the check number. The
  // dereference needs an identifier that is an integer.
  const qint32 check = *PlayerSettingsFile::CheckNumber(station->Profile().Id.Get(),
                                                        station->Installation().CheckNumberFactor);
  EXPECT_EQ(lines,
            (QStringList{u"IPStation"_s, u"192.168.0.10"_s, u"1700"_s, QString::number(check)}));
  // The list holds no line ends, so the raw bytes show that the last lines end in CR LF, the final
  // one included.
  const QByteArray tail = "1700\r\n" + QByteArray::number(check) + "\r\n";
  EXPECT_TRUE(ReadBytes(dir.path() + u"/sonvale.ini"_s).endsWith(tail));
  ASSERT_FALSE(prompt.calls.empty());
  EXPECT_EQ(prompt.calls.back().text, QString::fromUtf16(NewStationDialog::kFileCreated));
  // What was entered is still there at the next opening.
  EXPECT_EQ(InDialog<QLineEdit>("Edit4")->text(), u"192.168.0.10"_s);
}

TEST_F(NewStationTest, ChangingAddressAndOtherPlayers) {
  InDialog<QLineEdit>("Edit2")->setText(u"http://example.org/"_s);
  InDialog<QSpinBox>("Edit3")->setValue(1800);
  Create();
  const QStringList lines = LineFile::Read(dir.path() + u"/sonvale.ini"_s).value_or(QStringList());
  // A changing address writes the identifier and the URL, five lines instead of four. ASSERT stops
  // the test before the indexing below could run past the end.
  ASSERT_EQ(lines.size(), 5);
  EXPECT_EQ(lines[0], u"UserStation"_s);
  EXPECT_EQ(lines[1], station->Profile().Id.Get());
  EXPECT_EQ(lines[2], u"http://example.org/"_s);
  EXPECT_EQ(lines[3], u"1800"_s);

  InDialog<QTabWidget>("PageControl1")->setCurrentIndex(1);
  Create();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"mms://0.0.0.0:1620"_s);
  EXPECT_EQ(prompt.calls.back().text, QString::fromUtf16(NewStationDialog::kLinkCopied));
}

// An address of fewer than four whole parts is refused with a message, in both tabs: no file,
// no link on the clipboard.
TEST_F(NewStationTest, AnIncompleteAddressIsRefused) {
  InDialog<QRadioButton>("RadioButton2")->setChecked(true);
  // A known text makes an unwanted copy visible, whatever an earlier test left on the clipboard.
  QGuiApplication::clipboard()->setText(u"before"_s);
  const struct {
    const char* edit;
    int tab;
  } fields[] = {{"Edit4", 0}, {"JvIPAddress1", 1}};
  for (const auto& field : fields) {
    InDialog<QTabWidget>("PageControl1")->setCurrentIndex(field.tab);
    // The last sample has three dots but an empty fourth part, so counting dots would not be
    // enough to refuse it.
    for (const QString& typed : {u"192.168"_s, u"10.1"_s, u""_s, u"10.1.1."_s}) {
      SCOPED_TRACE(typed.toStdString());
      auto* edit = InDialog<QLineEdit>(field.edit);
      edit->setText(typed);
      // Cleared on each round, so the single call expected below belongs to this input and not to
      // the one before.
      prompt.calls.clear();
      Create();
      ASSERT_EQ(prompt.calls.size(), 1u);
      EXPECT_EQ(prompt.calls[0].text, QString::fromUtf16(NewStationDialog::kIncompleteAddress));
      EXPECT_FALSE(QFile::exists(dir.path() + u"/sonvale.ini"_s));
      EXPECT_EQ(QGuiApplication::clipboard()->text(), u"before"_s);
    }
  }
}

// The FTP page shows the record's content and its three texts; the connection page the check
// method, with the page list usable only for the page probe.
TEST_F(ShellTest, PublicationSettingsShowTheCoreState) {
  PublicationOptions& record = station->Publication().Options;
  EXPECT_TRUE(Find<QRadioButton>("RadioButtonRecordUrl")->isChecked());
  EXPECT_EQ(Find<QLineEdit>("Edit25")->text(),
            QString::fromUtf16(PublicationOptions::kRedirectText));
  Find<QRadioButton>("RadioButtonRecordRedirect")->click();
  EXPECT_EQ(record.Content.Get(), int(RecordContent::Redirect));
  station->Publication().PublishFailureNotice();  // no server: it fails, the choice comes back
  EXPECT_TRUE(Find<QRadioButton>("RadioButtonRecordUrl")->isChecked());
  ASSERT_NE(Find<QCheckBox>("CheckBox14"), nullptr);

  // The list starts disabled with no check chosen; the page probe enables it and the change check
  // disables it again, so the rule is seen in both directions.
  auto* pages = Find<QComboBox>("ComboBox2");
  EXPECT_FALSE(pages->isEnabled());
  EXPECT_TRUE(Find<QRadioButton>("RadioButtonCheckNone")->isChecked());
  Find<QRadioButton>("RadioButton2")->click();
  EXPECT_EQ(station->Connectivity().Method.Get(), int(AddressCheckMethod::PageLoad));
  EXPECT_TRUE(pages->isEnabled());
  Find<QRadioButton>("RadioButtonCheckChanges")->click();
  EXPECT_FALSE(pages->isEnabled());
  EXPECT_EQ(station->Connectivity().TimerCheckIP.interval(), Connectivity::kChangeCheckMs);
}

// The Icecast page edits the [Icecast] settings and never shows the password.
TEST_F(ShellTest, IcecastPageEditsItsSettingsWithThePasswordHidden) {
  StationSettings::IcecastSection& icecast = station->Settings().Icecast;
  // Set after the window was built, so the field must follow the setting. Password mode masks the
  // display while text() still returns the real value.
  icecast.Password.Set(u"secret"_s);
  auto* password = Find<QLineEdit>("IcecastPassword");
  ASSERT_NE(password, nullptr);
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  EXPECT_EQ(password->text(), u"secret"_s);
  EXPECT_EQ(Find<QSpinBox>("IcecastPort")->value(), 8000);
  EXPECT_EQ(Find<QComboBox>("IcecastBitrate")->currentText(), u"128"_s);
  Find<QCheckBox>("IcecastEnabled")->click();
  EXPECT_TRUE(icecast.Enabled.Get());
  Find<QLineEdit>("IcecastMount")->setText(u"/air.mp3"_s);
  EXPECT_EQ(icecast.Mount.Get(), u"/air.mp3"_s);
  Find<QSpinBox>("IcecastPort")->setValue(8010);
  EXPECT_EQ(icecast.Port.Get(), 8010);
}

// A click copies a panel's caption; a double click on the address panel leaves the URL.
TEST_F(ShellTest, PanelClicksCopyTheirText) {
  station->Profile().Address.Set(u"10.1.2.3"_s);
  auto* address = Find<QLabel>("Label11");
  Click(address, QPoint(2, 2));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"10.1.2.3"_s);
  const QPointF at(2, 2);
  // Qt reports a double click as press, release, double click, release. Click() above sent the
  // first pair and these two events complete it; the closing release must not put the plain
  // address back over the URL.
  QMouseEvent twice(QEvent::MouseButtonDblClick, at, address->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(address, &twice);
  QMouseEvent release(QEvent::MouseButtonRelease, at, address->mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(address, &release);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"mms://10.1.2.3:1620"_s);

  Click(Find<QLabel>("Label24"), QPoint(2, 2));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), station->Profile().Id.Get());
  EXPECT_EQ(Find<QLabel>("Label12")->text(), u"OFF"_s);
  EXPECT_TRUE(Find<QToolButton>("Image3")->isEnabled());
  for (const char* name : {"FTP1", "FTP3", "N73", "IP2"}) {
    EXPECT_TRUE(Find<QAction>(name)->isEnabled()) << name;
  }
}

}  // namespace
}  // namespace tw::test
