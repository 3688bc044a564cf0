/*
 * Fills an InstallationSettings from the first candidate file that exists and can be loaded.
 * LoadFrom begins with the built-in defaults, reads the station and remote keys itself and leaves
 * the other sections to ReadPublication and ReadTls. Each read passes the field's present value as
 * the fallback, so a field must hold its default before it is read. Files are not merged, and the
 * caller is not told when none was usable: it simply gets the defaults.
 */
#include "settings/InstallationSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include "platform/ini/IniFile.h"
#include "platform/net/IoThreadPool.h"

namespace tw {
namespace {

// Two accounts share one section, told apart by the prefix: "Default" reads DefaultHost and
// DefaultPort, "Old" reads OldHost and OldPort.
void ReadAccount(const IniFile& ini, const QString& section, const QString& prefix,
                 FtpAccount& account) {
  account.host = ini.ReadString(section, QString(prefix + u"Host"), account.host);
  account.port = ini.ReadInteger(section, QString(prefix + u"Port"), account.port);
  account.user = ini.ReadString(section, QString(prefix + u"User"), account.user);
  account.password = ini.ReadString(section, QString(prefix + u"Password"), account.password);
}

void ReadPublication(const IniFile& ini, InstallationSettings& s) {
  const QString section = QStringLiteral("Publication");
  ReadAccount(ini, section, QStringLiteral("Default"), s.DefaultAccount);
  ReadAccount(ini, section, QStringLiteral("Old"), s.OldAccount);
  s.SiteFolder = ini.ReadString(section, u"SiteFolder", s.SiteFolder);
  s.MainStationNumber = ini.ReadString(section, u"MainStationNumber", s.MainStationNumber);
  // The keys count from zero, CheckPage0 to CheckPage3, in the order of the array.
  for (size_t i = 0; i < s.CheckPages.size(); ++i) {
    s.CheckPages[i] =
        ini.ReadString(section, QStringLiteral("CheckPage%1").arg(i), s.CheckPages[i]);
  }
  s.NotifyHost = ini.ReadString(section, u"NotifyHost", s.NotifyHost);
  s.CheckNumberFactor = ini.ReadInteger(section, u"CheckNumberFactor", s.CheckNumberFactor);
}

void ReadTls(const IniFile& ini, const QDir& folder, InstallationSettings& s) {
  const QString section = QStringLiteral("Tls");
  const int port = ini.ReadInteger(section, u"Port", s.TlsPort);
  // A port out of range turns the service off instead of being moved to the nearest valid one:
  // 70000 gives 0, not 65535.
  s.TlsPort = port >= 1 && port <= 65535 ? port : 0;
  const auto file = [&](const char16_t* key, const QString& fallback) {
    const QString name = ini.ReadString(section, key, fallback).trimmed();
    // An empty name must stay empty; resolved against the folder it would become the folder's own
    // path and look like a configured file. An absolute path passes through without the folder.
    return name.isEmpty() ? name : QDir::cleanPath(folder.absoluteFilePath(name));
  };
  s.TlsCertificate = file(u"Certificate", s.TlsCertificate);
  s.TlsKey = file(u"Key", s.TlsKey);
}

}  // namespace

InstallationSettings InstallationSettings::Load(const QString& stationFolder) {
  // The order of the list is the precedence: a file in the station folder hides the system-wide
  // one.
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
    // A file that is present but cannot be loaded is passed over like a missing one, and the next
    // candidate gets its turn.
    if (!ini.Load()) {
      continue;
    }
    const QString section = QStringLiteral("Station");
    s.RadioLink = ini.ReadString(section, u"RadioLink", s.RadioLink);
    s.MakerSite = ini.ReadString(section, u"MakerSite", s.MakerSite);
    s.HelpPath = ini.ReadString(section, u"HelpPath", s.HelpPath);
    s.ProductPath = ini.ReadString(section, u"ProductPath", s.ProductPath);
    s.PlayerProductPath = ini.ReadString(section, u"PlayerProductPath", s.PlayerProductPath);
    // A negative number becomes 0, which lifts the limit rather than blocking everyone.
    s.ConnectionsPerAddress =
        std::max(0, ini.ReadInteger(section, u"ConnectionsPerAddress", s.ConnectionsPerAddress));
    s.IoThreads = std::clamp(ini.ReadInteger(section, u"IoThreads", s.IoThreads), 0,
                             IoThreadPool::kMaxThreads);
    // The lower bound keeps the size limit from vanishing: 0 becomes 1, and 5000 becomes 1024.
    s.ReportMaxMB =
        std::clamp(ini.ReadInteger(section, u"ReportMaxMB", s.ReportMaxMB), 1, kMaxReportMaxMB);
    // The default list is joined with commas so that it can go through the same split as a value
    // from the file. A run of commas and blanks counts as one separator, and a value of separators
    // alone leaves no admin address.
    const QString admins = ini.ReadString(section, u"AdminAddresses", s.AdminAddresses.join(u','));
    s.AdminAddresses =
        admins.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
    const QString remote = QStringLiteral("Remote");
    s.RemoteHost = ini.ReadString(remote, u"Host", s.RemoteHost).trimmed();
    s.RemotePort = ini.ReadInteger(remote, u"Port", s.RemotePort);
    s.RemoteTls = ini.ReadInteger(remote, u"Tls", s.RemoteTls ? 1 : 0) != 0;
    s.RemoteLoginMethod = ini.ReadString(remote, u"LoginMethod", s.RemoteLoginMethod);
    ReadPublication(ini, s);
    // Relative certificate paths follow the file that was actually loaded, not the working
    // directory.
    ReadTls(ini, QFileInfo(path).absoluteDir(), s);
    // The first loaded file decides everything: a key it lacks keeps its default and is not looked
    // up in the next candidate.
    break;
  }
  return s;
}

}  // namespace tw
