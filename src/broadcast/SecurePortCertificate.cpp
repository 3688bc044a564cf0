/*
 * Hands the radio port's output its secure port number and the TLS context made from the
 * certificate and key files. The constructor and Reload() both go through Load(), and loaded_
 * records whether a context has ever been handed over, which decides the wording of the report and
 * whether RadioStarted() has anything to tell.
 */
#include "broadcast/SecurePortCertificate.h"

#include <QLoggingCategory>

#include "platform/net/TlsContext.h"
#include "report/EventReport.h"
#include "settings/InstallationSettings.h"
#include "stream/RadioPortOutput.h"

namespace tw {
namespace {

Q_LOGGING_CATEGORY(lcSecurePort, "tw.broadcast.https", QtInfoMsg)

}  // namespace

SecurePortCertificate::SecurePortCertificate(const InstallationSettings& installation,
                                             EventReport& report, RadioPortOutput& output)
    : report_(report),
      output_(output),
      port_(installation.TlsPort),
      certificate_(installation.TlsCertificate),
      key_(installation.TlsKey) {
  output_.SetSecurePort(quint16(port_));
  if (port_ != 0) {
    Load(true);
  }
}

void SecurePortCertificate::Reload() {
  if (port_ != 0) {
    Load(false);
  }
}

void SecurePortCertificate::RadioStarted() {
  const QString& error = output_.SecurePortError();
  // Without a loaded certificate Load() has already reported that HTTPS is off, so a second line
  // about the port is left out.
  if (port_ != 0 && loaded_ && !error.isEmpty()) {
    const QString line = QString::fromUtf16(kPortClosed).arg(port_).arg(error);
    qCWarning(lcSecurePort).noquote() << line;
    report_.AddAlways(line);
  }
}

void SecurePortCertificate::Load(bool startUp) {
  TlsContext::Loaded loaded = TlsContext::Load(certificate_, key_);
  QString line;
  if (loaded.ok()) {
    output_.SetTlsContext(std::move(loaded.context));
    // Tested before it is set, so the first successful load is silent, even when it comes from a
    // reload.
    if (loaded_) {
      line = QString::fromUtf16(kReloaded).arg(certificate_);
    }
    loaded_ = true;
  } else {
    // A key left empty in the file is named by its key.
    const QString file = !loaded.file.isEmpty()   ? loaded.file
                         : certificate_.isEmpty() ? QStringLiteral("[Tls] Certificate")
                                                  : QStringLiteral("[Tls] Key");
    // A failed reload with no earlier certificate in force is reported as not started, since there
    // is nothing to keep.
    line = QString::fromUtf16(startUp || !loaded_ ? kNotStarted : kNotReloaded)
               .arg(file, loaded.reason);
    qCWarning(lcSecurePort).noquote() << line;
  }
  if (!line.isEmpty()) {
    if (loaded.ok()) {
      qCInfo(lcSecurePort).noquote() << line;
    }
    report_.AddAlways(line);
  }
}

}  // namespace tw
