#pragma once

#include "platform/audio/StreamAttributes.h"

namespace tw {

// The settings of the stream output, set before a run; they take effect at the next run.
struct BroadcastSettings {
  int port = 0;
  int maxClients = 0;  // 0 = the stream server's own limit
  int bitrate = 64;    // desired; below 1000 in kbit/s
  bool vbr = false;
  int vbrQuality = 0;
  bool lossless = false;
  int shareMode = 0;  // handed over as the output's share mode; the network stream ignores it
  // Artist, title, album, genre, track and comment; the year is always the stream's own.
  StreamAttributes attributes;

  // The microphone capture.
  int captureDevice = 0;
  int framesInBuffer = 44100;
  int latencyMs = 100;
  bool echo = false;  // echo recording; no capture back end of ours records an echo
};

}  // namespace tw
