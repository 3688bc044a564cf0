#pragma once

namespace tw {

// The format of the engine's sample stream: interleaved 32-bit float frames.
struct AudioFormat {
  int sampleRate = 0;
  int channels = 0;

  bool valid() const { return sampleRate > 0 && channels > 0; }
  bool operator==(const AudioFormat&) const = default;
};

// How many channels a decoder delivers ("5:1", "7:1", "Max", "Mono/Stereo" of the sound
// settings): six, eight, as many as the file has, or mono for a mono file and stereo otherwise.
enum class OutputChannels { AsFile, Six, Eight, MonoStereo };

// The container a decoder reads: found from the file's content, or the one named (a file is
// then read as that format or not at all).
enum class AudioContainer { Probe, Mp3, Wav, Wma, Ogg, Flac, Aac };

}  // namespace tw
