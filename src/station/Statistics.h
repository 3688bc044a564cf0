#pragma once

#include <QObject>

namespace tw {

// The counters of the running program, shown on the information page. Nothing saves them;
// the reset sets them all to zero together. Whoever changes a counter calls NotifyChanged, so
// the pages showing them refresh. Main thread only.
class Statistics : public QObject {
  Q_OBJECT
 public:
  int PeakListeners = 0;
  int BannedAddressCount = 0;
  int ChatMessageCount = 0;
  int ErrorCount = 0;
  int ForcedStartCount = 0;
  int MicrophoneSeconds = 0;
  int RadioSeconds = 0;
  // Listeners the stream server let go for falling too far behind the stream.
  qint64 SlowListenersDropped = 0;

  void Reset() {
    PeakListeners = 0;
    BannedAddressCount = 0;
    ChatMessageCount = 0;
    ErrorCount = 0;
    ForcedStartCount = 0;
    MicrophoneSeconds = 0;
    RadioSeconds = 0;
    SlowListenersDropped = 0;
  }
  void NotifyChanged() { emit Changed(); }

 signals:
  void Changed();
};

}  // namespace tw
