#pragma once

#include <QString>

namespace tw {

class EventReport;
class InstallationSettings;
class RadioPortOutput;

// The certificate of the radio port's HTTPS side ([Tls] in installation.ini): read at
// start-up and again on each reload request (the station's SIGHUP, as a renewal hook sends
// it), and handed to the radio port's output, whose connections accepted from then on use
// it. A file that cannot be read is told in the report and on standard error, naming the
// file: at start-up HTTPS then stays off while the plain port serves on; on a reload the
// certificate in force stays. Main thread only.
class SecurePortCertificate {
 public:
  static constexpr char16_t kNotStarted[] = u"HTTPS не включён: не удалось прочитать файл %1 (%2)";
  static constexpr char16_t kNotReloaded[] =
      u"Сертификат HTTPS не обновлён: не удалось прочитать файл %1 (%2)";
  static constexpr char16_t kReloaded[] = u"Сертификат HTTPS перечитан: %1";
  static constexpr char16_t kPortClosed[] = u"HTTPS не включён: порт %1 не открыт (%2)";

  // Reads the files when a port is set; the output learns the port either way.
  SecurePortCertificate(const InstallationSettings& installation, EventReport& report,
                        RadioPortOutput& output);

  // Reads the files again; does nothing when no port is set.
  void Reload();
  // After each start of the radio port: tells when the secure port could not be opened beside
  // it (taken by another program, say).
  void RadioStarted();

 private:
  void Load(bool startUp);

  EventReport& report_;
  RadioPortOutput& output_;
  int port_;
  QString certificate_;
  QString key_;
  bool loaded_ = false;
};

}  // namespace tw
