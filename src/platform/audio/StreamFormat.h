#pragma once

#include <array>

namespace tw {

// The encodings of the broadcast's mix beside the Windows Media one, each a stream of its own
// on the radio port and possibly an Icecast mount.
enum class StreamFormat {
  Mp3,     // the main MP3 stream, at the Icecast bitrate
  Mp3Low,  // MP3 at a second, lower bitrate for weak connections
  Aac,     // ADTS AAC-LC
  Opus,    // Ogg Opus
};

inline constexpr std::array<StreamFormat, 4> kStreamFormats = {
    StreamFormat::Mp3, StreamFormat::Mp3Low, StreamFormat::Aac, StreamFormat::Opus};

constexpr std::size_t IndexOf(StreamFormat f) {
  return std::size_t(f);
}

}  // namespace tw
