/*
 * Sets up and feeds LAME encoders. LameOpenCbr leaves the encoder configured but not yet
 * initialised, so a caller can add its own settings and must then call lame_init_params before
 * LameEncodeFloat.
 */
#include "platform/audio/LameHandle.h"

#include <lame/lame.h>

#include "platform/audio/Mp3FileWriter.h"

using namespace Qt::StringLiterals;

namespace tw {

void LameCloser::operator()(lame_global_struct* lame) const {
  lame_close(lame);
}

Result LameOpenCbr(int sampleRate, int channels, int kbps, LamePtr* lame) {
  // Emptied first, so a refused format leaves no old encoder behind.
  lame->reset();
  // The rate must come back unchanged: 44100 Hz at 128 kbit/s does, while 8000 Hz at 128 comes
  // back as 16000 and is refused.
  if (channels < 1 || channels > 2 || kbps < 32 || kbps > 320 || sampleRate <= 0 ||
      Mp3FileWriter::SampleRateFor(sampleRate, kbps) != sampleRate) {
    return Result::Fail(u"Unsupported MP3 format"_s);
  }
  lame->reset(lame_init());
  lame_t l = lame->get();
  if (!l) {
    return Result::Fail(u"The MP3 encoder cannot start"_s);
  }
  lame_set_in_samplerate(l, sampleRate);
  lame_set_out_samplerate(l, sampleRate);
  lame_set_num_channels(l, channels);
  lame_set_mode(l, channels == 1 ? MONO : JOINT_STEREO);
  lame_set_brate(l, kbps);
  lame_set_VBR(l, vbr_off);
  lame_set_strict_ISO(l, 0);
  return Result::Ok();
}

int LameEncodeFloat(lame_global_struct* lame, int channels, const float* interleaved, int frames,
                    std::vector<unsigned char>& buffer) {
  // LAME's own worst case for the output of one call: 1.25 * samples + 7200 bytes.
  buffer.resize(size_t(frames) * 5 / 4 + 7200);
  // Both calls take full scale as 1.0. Mono has nothing to interleave, so it goes in as the left
  // channel with a null right one. A result of 0 is no error: LAME holds samples back until it has
  // enough for a frame.
  if (channels == 2) {
    return lame_encode_buffer_interleaved_ieee_float(lame, interleaved, frames, buffer.data(),
                                                     int(buffer.size()));
  }
  return lame_encode_buffer_ieee_float(lame, interleaved, nullptr, frames, buffer.data(),
                                       int(buffer.size()));
}

}  // namespace tw
