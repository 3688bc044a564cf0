#pragma once

#include <QString>

#include "platform/Result.h"

namespace tw {

// Keeps a secret (the ICQ password) out of the settings file in the clear: libsodium's
// secretbox under a per-user key file (mode 0600) in $XDG_CONFIG_HOME/tonwell-station/.
// A protected value is text ("tw1:" + base64 of nonce and box), so it fits an INI value.
class SecretStore {
 public:
  // keyFolder empty: $XDG_CONFIG_HOME/tonwell-station (or ~/.config/tonwell-station).
  explicit SecretStore(QString keyFolder = {});

  static bool IsProtected(const QString& value);

  // The protected form of plain; an empty plain stays empty. Creates the key on first use.
  Result Protect(const QString& plain, QString* protectedValue) const;
  // The plain text of a value from the file: a protected value is opened, a plain value
  // (written by an older station or by hand) is returned as it is.
  Result Unprotect(const QString& value, QString* plain) const;

 private:
  Result LoadKey(bool create, QByteArray* key) const;
  QString keyFolder_;
};

}  // namespace tw
