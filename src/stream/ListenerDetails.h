#pragma once

#include <QDateTime>
#include <QString>
#include <atomic>

namespace tw {

// What the window tells of one stream listener beside its address: since when it listens, the
// player it named, the format it takes and the bytes it has been sent.
//
// Thread contract: the stream server's first thread makes it when the listener is admitted and
// hands it over with the listener's connect change (under that change's mutex, so the fixed
// fields are seen whole); from then on only bytesSent changes, stored after each write by the
// one listener thread that serves the listener, and read by any thread without a lock (a
// relaxed load: a figure for a tool tip, never a count anything adds to).
struct ListenerDetails {
  QDateTime since;
  QString userAgent;
  QString format;
  std::atomic<quint64> bytesSent{0};

  // The serving listener thread only: the one writer, so a load and a store are enough.
  void AddSent(quint64 bytes) {
    bytesSent.store(bytesSent.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
  }
};

}  // namespace tw
