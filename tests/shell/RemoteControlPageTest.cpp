/*
 * Checks the remote control account and its menu item against the station's remote object and
 * report. Account values take effect in two stages: they are entered first and become the applied
 * account when sBitBtn21 is pressed. The menu item then logs in or off, with outcomes read from
 * the recorded prompt calls and the last report lines.
 */
#include <QAction>
#include <QLineEdit>
#include <QPushButton>

#include "remote/RemoteControl.h"
#include "shell/ShellFixture.h"

using namespace Qt::StringLiterals;

namespace tw::test {
namespace {

TEST_F(ShellTest, RemoteControlAccountIsAppliedByTheButtonOnly) {
  auto* uin = Find<QLineEdit>("sEdit11");
  auto* password = Find<QLineEdit>("sEdit13");
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  uin->setText(u"100001"_s);
  password->setText(u"secret1"_s);
  // Typing alone leaves the applied account empty, 0 and no password, so a half-entered number is
  // never used.
  EXPECT_EQ(station->Remote().AppliedUin(), 0);
  EXPECT_FALSE(station->Remote().HasAppliedPassword());
  Find<QPushButton>("sBitBtn21")->click();
  EXPECT_EQ(station->Remote().AppliedUin(), 100001);
  EXPECT_TRUE(station->Remote().HasAppliedPassword());
}

// Each trigger flips the item's mark, so the test alternates: on without an account, off, then on
// with one.
TEST_F(ShellTest, RemoteControlMenuItemLogsInAndOff) {
  auto* item = Find<QAction>("N8");
  ASSERT_TRUE(item->isEnabled());
  EXPECT_FALSE(item->isChecked());
  // No account yet: the error dialog, and the mark stays.
  item->trigger();
  ASSERT_EQ(prompt.calls.size(), 1u);
  EXPECT_EQ(prompt.calls[0].text, u"Введите UIN/Пароль"_s);
  EXPECT_TRUE(item->isChecked());
  item->trigger();
  EXPECT_FALSE(item->isChecked());
  EXPECT_TRUE(station->Report().Lines().last().endsWith(u"ICQ: Отключено"_s));

  // An account but no log-in server in installation.ini: nothing is sent.
  station->Settings().ICQ.UIN.Set(u"100001"_s);
  // Storing the account in the settings is followed by the button press, which applies it before
  // the next log-in.
  station->Settings().ICQ.Password.Set(u"secret1"_s);
  Find<QPushButton>("sBitBtn21")->click();
  item->trigger();
  const QStringList lines = station->Report().Lines();
  // The attempt leaves two entries, the error and then its reason, so both positions are counted
  // from the end.
  ASSERT_GE(lines.size(), 2);
  EXPECT_TRUE(lines[lines.size() - 2].endsWith(u"ICQ: Ошибка подключения"_s));
  EXPECT_TRUE(lines.last().contains(u"Host"_s));
}

}  // namespace
}  // namespace tw::test
