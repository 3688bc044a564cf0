#pragma once

#include <QByteArrayView>

namespace tw {

// Finds MPEG audio Layer III frame boundaries in MP3 bytes, so a client that joins the stream
// starts on a whole frame near the live point.
//
// Thread contract: stateless functions, callable on any thread.
class Mp3FrameSync {
 public:
  // The length in bytes of the frame whose 4-byte header starts at at, or 0 when those bytes
  // are no valid Layer III header (no sync word, a reserved version, free or bad bitrate,
  // reserved sample rate or emphasis) or fewer than 4 bytes remain.
  static int FrameLength(QByteArrayView data, qsizetype at);

  // The first offset at or after from where a frame starts whose end is confirmed: either
  // the next frame's header (same version and sample rate) follows it, or it ends exactly at
  // the end of data (the encoder hands out whole frames, so a chunk ends on a boundary).
  // -1 when there is none: a frame that runs past the end cannot be confirmed.
  static qsizetype FindBoundary(QByteArrayView data, qsizetype from);
};

}  // namespace tw
