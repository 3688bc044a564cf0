/*
 * Checks what InstallationSettings::Load makes of the installation.ini in a given folder: the list
 * of admin addresses, and the port and files for HTTPS. Each case writes the file as raw bytes,
 * loads the folder into a new object and compares the fields, so nothing carries over from the
 * case before.
 */
#include <gtest/gtest.h>

#include <QDir>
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
  // A missing key keeps the default address, while a key with nothing after it gives an empty
  // list. Commas and runs of blanks both separate addresses, so the second row yields three.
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
    // This address is loopback as well, yet it is refused: only listed addresses count, not their
    // range. For the empty list it is the sole check, as the loop above runs zero times.
    EXPECT_FALSE(s.IsAdminAddress(u"127.0.0.2"_s));
  }
}

// The HTTPS port's files are found beside the installation.ini that names them, so the
// installation may keep them in its own folder; a port out of range is no port.
TEST(InstallationSettingsTest, TlsFilesAreTakenFromTheFolderOfTheirFile) {
  QTemporaryDir dir;
  struct Case {
    QByteArray file;
    int port;
    QString certificate;
    QString key;
  };
  const QString here = dir.path();
  // A relative file name is joined to the folder and cleaned, an absolute one is kept, and blanks
  // around it are trimmed. Port 70000 is above 65535 and becomes 0, but the certificate beside it
  // is still resolved.
  const Case cases[] = {
      {"[Station]\r\n", 0, {}, {}},
      {"[Tls]\r\nPort=8443\r\nCertificate=tls/fullchain.pem\r\nKey= /etc/k.pem \r\n", 8443,
       here + u"/tls/fullchain.pem"_s, u"/etc/k.pem"_s},
      {"[Tls]\r\nPort=70000\r\nCertificate=../c.pem\r\n",
       0,
       QDir::cleanPath(here + u"/../c.pem"_s),
       {}},
      {"[Tls]\r\nPort=-1\r\n", 0, {}, {}},
  };
  for (const Case& c : cases) {
    test::WriteBytes(here + u"/installation.ini"_s, c.file);
    const InstallationSettings s = InstallationSettings::Load(here);
    EXPECT_EQ(s.TlsPort, c.port) << c.file.toStdString();
    EXPECT_EQ(s.TlsCertificate, c.certificate) << c.file.toStdString();
    EXPECT_EQ(s.TlsKey, c.key) << c.file.toStdString();
  }
}

}  // namespace
}  // namespace tw
