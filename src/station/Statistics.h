#pragma once

namespace tw {

// The counters of the running program, shown on the information page. Nothing saves them;
// the reset sets them all to zero together.
struct Statistics {
  int PeakListeners = 0;
  int BannedAddressCount = 0;
  int ChatMessageCount = 0;
  int ErrorCount = 0;
  int ForcedStartCount = 0;
  int MicrophoneSeconds = 0;
  int RadioSeconds = 0;
  // Listeners the stream server let go for falling too far behind the stream.
  qint64 SlowListenersDropped = 0;

  void Reset() { *this = Statistics(); }
};

}  // namespace tw
