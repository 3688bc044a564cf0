#pragma once

#include <QString>
#include <optional>

namespace tw {

// The system's table of network services (/etc/services): the TCP port of a service named
// by its name or one of its aliases.
class ServiceTable {
 public:
  static std::optional<quint16> TcpPort(const QString& name,
                                        const QString& tablePath = QStringLiteral("/etc/services"));
};

}  // namespace tw
