/*
 * Checks which addresses count as the administrator's, as read from installation.ini.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "settings/InstallationSettings.h"
#include "support/TestSupport.h"

namespace tw {
namespace {

using namespace Qt::StringLiterals;

TEST(InstallationSettingsTest, AdminAddressesComeFromTheFileOrAreThisMachineOnly) {
  EXPECT_EQ(InstallationSettings().AdminAddresses, QStringList{u"127.0.0.1"_s});
  struct Case {
    QByteArray file;
    QStringList admins;
  };
  // A missing key and an empty one differ: the first keeps the default, the second gives an empty
  // list. Commas and runs of blanks both separate addresses, so the middle case yields three.
  const Case cases[] = {
      {"[Station]\r\nRadioLink=x\r\n", {u"127.0.0.1"_s}},
      {"[Station]\r\nAdminAddresses=10.0.0.5, 127.0.0.1  192.168.1.2\r\n",
       {u"10.0.0.5"_s, u"127.0.0.1"_s, u"192.168.1.2"_s}},
      {"[Station]\r\nAdminAddresses=\r\n", {}},  // nobody may send the admin commands
  };
  for (const Case& c : cases) {
    QTemporaryDir dir;
    test::WriteBytes(dir.path() + u"/installation.ini"_s, c.file);
    const InstallationSettings s = InstallationSettings::Load(dir.path());
    EXPECT_EQ(s.AdminAddresses, c.admins) << c.file.toStdString();
    for (const QString& a : c.admins) {
      EXPECT_TRUE(s.IsAdminAddress(a));
    }
    // Another loopback address is refused: only listed addresses match.
    EXPECT_FALSE(s.IsAdminAddress(u"127.0.0.2"_s));
  }
}

}  // namespace
}  // namespace tw
