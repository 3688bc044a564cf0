#pragma once

#include <QString>
#include <QStringList>

namespace tw {

// What an installation supplies rather than the operator: the community and maker addresses
// and the like. Looked up in installation.ini in the station folder, then
// /etc/tonwell-station/installation.ini, then the built-in defaults below. Nothing secret has
// a built-in value.
class InstallationSettings {
 public:
  // Built-in defaults.
  static constexpr const char16_t* kDefaultRadioLink = u"http://www.sonvale.ru/";
  static constexpr const char16_t* kDefaultMakerSite = u"http://www.ostrelsoft.ru";

  InstallationSettings() = default;
  // Reads the first file found among the candidates; missing keys keep the defaults.
  static InstallationSettings Load(const QString& stationFolder);
  static InstallationSettings LoadFrom(const QStringList& candidates);

  QString RadioLink = QString::fromUtf16(kDefaultRadioLink);
  QString MakerSite = QString::fromUtf16(kDefaultMakerSite);
  QString HelpPath = QStringLiteral("/station_help.html");
  QString ProductPath = QStringLiteral("/products/28-sonvale-station-04.html");
  QString PlayerProductPath = QStringLiteral("/products/22-sonvale.html");
  // The addresses from which a player may end the station or move the playlist ("#CRASH",
  // "#NEXTADMIN", "#BACKADMIN", "#GET"): key AdminAddresses, separated by commas or blanks.
  // Only this machine by default, so a stranger on the chat port cannot take the station.
  QStringList AdminAddresses{QStringLiteral("127.0.0.1")};
  // Open connections one address may hold on each listener port (key ConnectionsPerAddress,
  // 0: no limit); an admin address is not limited. A household behind one router runs a few
  // players, each with a chat and a service connection.
  static constexpr int kDefaultConnectionsPerAddress = 16;
  int ConnectionsPerAddress = kDefaultConnectionsPerAddress;
  // Where the remote control logs in (section [Remote]). The public ICQ service is gone, so
  // there is no built-in host: Host, Port, Tls (0/1) and LoginMethod ("md5", "md5-plain",
  // "xor", or several in the order to try, separated by commas) name a server the operator
  // chose.
  static constexpr int kDefaultRemotePort = 5190;
  QString RemoteHost;
  int RemotePort = kDefaultRemotePort;
  bool RemoteTls = false;
  QString RemoteLoginMethod = QStringLiteral("md5");

  QString HelpUrl() const { return MakerSite + HelpPath; }
  QString ProductUrl() const { return MakerSite + ProductPath; }
  QString PlayerProductUrl() const { return MakerSite + PlayerProductPath; }
  bool IsAdminAddress(const QString& address) const { return AdminAddresses.contains(address); }
};

}  // namespace tw
