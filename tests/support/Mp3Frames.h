#pragma once

#include <QByteArray>
#include <set>

namespace tw::test {

// What a walk over the frames of an MP3 file finds (after its ID3v2 tag).
struct Mp3Frames {
  int frames = 0;
  int withReservoir = 0;  // frames whose main_data_begin is not 0
  std::set<int> kbps;     // the bitrates of the frames
  bool broken = false;    // a frame did not follow where the one before ended
};

// Walks every MPEG audio Layer III frame from the first to the end of the file.
Mp3Frames WalkMp3Frames(const QByteArray& file);

}  // namespace tw::test
