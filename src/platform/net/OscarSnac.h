#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace tw {

// One SNAC, the message of a channel-2 frame: family, subtype, flags, request id and data.
struct OscarSnac {
  static constexpr qsizetype kHeaderSize = 10;

  quint16 family = 0;
  quint16 subtype = 0;
  quint16 flags = 0;
  quint32 requestId = 0;
  QByteArray data;  // without the optional block that flag 0x8000 announces

  // nullopt when the payload is shorter than the header or the announced block runs past it.
  static std::optional<OscarSnac> Parse(QByteArrayView payload);
  static QByteArray Build(quint16 family, quint16 subtype, quint32 requestId, QByteArrayView data);
};

}  // namespace tw
