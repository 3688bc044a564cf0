#pragma once

#include <QString>
#include <QStringList>
#include <array>

#include "platform/net/FtpAccount.h"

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
  // The I/O threads that serve the listener connections (key IoThreads, 1 to 16; 0: one
  // per core, at most 16).
  int IoThreads = 0;
  // How large report.txt may grow before it becomes report.1.txt and starts again (key
  // ReportMaxMB, in MB, 1 to kMaxReportMaxMB): the two files together hold the report on disk.
  static constexpr int kDefaultReportMaxMB = 10;
  static constexpr int kMaxReportMaxMB = 1024;
  int ReportMaxMB = kDefaultReportMaxMB;
  // Where the remote control logs in (section [Remote]). The public ICQ service is gone, so
  // there is no built-in host: Host, Port, Tls (0/1) and LoginMethod ("md5", "md5-plain",
  // "xor", or several in the order to try, separated by commas) name a server the operator
  // chose.
  static constexpr int kDefaultRemotePort = 5190;
  QString RemoteHost;
  int RemotePort = kDefaultRemotePort;
  bool RemoteTls = false;
  QString RemoteLoginMethod = QStringLiteral("md5");

  // Section [Tls]: the port that also serves the radio port's web answers and streams over
  // HTTPS (Port; none by default, and none outside 1..65535), and the PEM files of its
  // certificate chain and private key (Certificate, Key; a relative path is taken from the
  // folder of the installation.ini that names it).
  int TlsPort = 0;
  QString TlsCertificate;
  QString TlsKey;

  // Section [Publication]: the two built-in FTP accounts (no host: publishing with that
  // account fails and says so), the default account's own folder at the server's root, the
  // number in the main-station marker's name, the four connection-check pages ("Default",
  // "Utel", "Mail", "Ya"), the host of the maker's web service for the address notice (none:
  // no notice is sent) and the factor of the player file's check number.
  FtpAccount DefaultAccount;
  QString SiteFolder;
  FtpAccount OldAccount;
  QString MainStationNumber = QStringLiteral("314159265");
  std::array<QString, 4> CheckPages{
      QString::fromUtf16(kDefaultMakerSite) + u'/', QStringLiteral("http://www.utel.ru/"),
      QStringLiteral("http://www.mail.ru/"), QStringLiteral("http://www.ya.ru/")};
  QString NotifyHost;
  qint32 CheckNumberFactor = 7919;

  // The marker file's name: the number + ".dat".
  QString MainStationMarker() const { return MainStationNumber + QStringLiteral(".dat"); }

  QString HelpUrl() const { return MakerSite + HelpPath; }
  QString ProductUrl() const { return MakerSite + ProductPath; }
  QString PlayerProductUrl() const { return MakerSite + PlayerProductPath; }
  bool IsAdminAddress(const QString& address) const { return AdminAddresses.contains(address); }
};

}  // namespace tw
