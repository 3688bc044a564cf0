#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace tw {

// Gives one WMA listener the shared ASF packets with its own clock (AsfPacketClock): a copy
// of each packet whose times count from the listener's first packet. The copies live in a few
// buffers reused for every write, so a listener costs no memory of its own beyond its base.
//
// Thread contract: one per server thread; the views it gives stay valid until the next Begin.
class AsfRetimer {
 public:
  // A new gathered write begins: the views of the last one are no longer in use.
  void Begin() { used_ = 0; }
  // bytes: one chunk as the listener gets it, its ASF packet from packetAt on. base: the
  // listener's, set from the first packet it is given. A packet that does not parse is
  // passed as it is.
  QByteArrayView View(QByteArrayView bytes, qsizetype packetAt, std::optional<quint32>& base);

 private:
  std::vector<QByteArray> scratch_;
  std::size_t used_ = 0;
};

}  // namespace tw
