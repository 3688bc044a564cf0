#pragma once

#include <QByteArray>
#include <QString>

namespace tw {

// The station identifier: a short decimal string derived from the machine, the same on every
// run on one machine, used as the name of the published address record.
class StationIdentity {
 public:
  // From /etc/machine-id (or /var/lib/dbus/machine-id), else from the host name.
  static QString StationId();
  // The derivation itself: 1 to 9 decimal digits, no leading zero.
  static QString FromMachineId(const QByteArray& machineId);
};

}  // namespace tw
