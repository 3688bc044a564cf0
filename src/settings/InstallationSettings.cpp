#include "settings/InstallationSettings.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include "platform/ini/IniFile.h"

namespace tw {

InstallationSettings InstallationSettings::Load(const QString& stationFolder) {
  return LoadFrom({stationFolder + QStringLiteral("/installation.ini"),
                   QStringLiteral("/etc/tonwell-station/installation.ini")});
}

InstallationSettings InstallationSettings::LoadFrom(const QStringList& candidates) {
  InstallationSettings s;
  for (const QString& path : candidates) {
    if (!QFileInfo(path).isFile()) {
      continue;
    }
    IniFile ini(path);
    if (!ini.Load()) {
      continue;
    }
    const QString section = QStringLiteral("Station");
    s.RadioLink = ini.ReadString(section, u"RadioLink", s.RadioLink);
    s.MakerSite = ini.ReadString(section, u"MakerSite", s.MakerSite);
    s.HelpPath = ini.ReadString(section, u"HelpPath", s.HelpPath);
    s.ProductPath = ini.ReadString(section, u"ProductPath", s.ProductPath);
    s.PlayerProductPath = ini.ReadString(section, u"PlayerProductPath", s.PlayerProductPath);
    s.ConnectionsPerAddress =
        std::max(0, ini.ReadInteger(section, u"ConnectionsPerAddress", s.ConnectionsPerAddress));
    const QString admins = ini.ReadString(section, u"AdminAddresses", s.AdminAddresses.join(u','));
    s.AdminAddresses =
        admins.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
    const QString remote = QStringLiteral("Remote");
    s.RemoteHost = ini.ReadString(remote, u"Host", s.RemoteHost).trimmed();
    s.RemotePort = ini.ReadInteger(remote, u"Port", s.RemotePort);
    s.RemoteTls = ini.ReadInteger(remote, u"Tls", s.RemoteTls ? 1 : 0) != 0;
    s.RemoteLoginMethod = ini.ReadString(remote, u"LoginMethod", s.RemoteLoginMethod);
    break;
  }
  return s;
}

}  // namespace tw
