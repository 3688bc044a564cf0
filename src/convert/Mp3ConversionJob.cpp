/*
 * Turns one audio file into an MP3 in a single blocking call. Run picks the reader: a WAV that
 * opens and needs no rate change is read directly, anything else goes through AudioDecoder. Encode
 * is a template so that both readers share one loop of read, write and report; after it the writer
 * is closed and the tags are copied.
 */
#include "convert/Mp3ConversionJob.h"

#include <QFileInfo>
#include <algorithm>
#include <vector>

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/Mp3FileWriter.h"
#include "platform/audio/PcmWavReader.h"
#include "platform/system/LocalPath.h"
#include "platform/tags/TagWriter.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// Frames decoded and encoded per step: 0.1 s at 44.1 kHz, so a stop is seen at once.
constexpr int kBlockFrames = 4608;

Mp3ConversionJob::Result Failed(const QString& error) {
  return {Mp3ConversionJob::Outcome::kFailed, error};
}

}  // namespace

// suffix() is what follows the last dot, so "a.b.MP3" gives Mp3 and a name without a dot gives
// nullopt. The content is not looked at.
std::optional<AudioContainer> Mp3ConversionJob::ContainerFor(const QString& path) {
  const QString ext = QFileInfo(path).suffix().toLower();
  if (ext == u"mp3"_s) {
    return AudioContainer::Mp3;
  }
  if (ext == u"wav"_s) {
    return AudioContainer::Wav;
  }
  if (ext == u"wma"_s) {
    return AudioContainer::Wma;
  }
  if (ext == u"ogg"_s) {
    return AudioContainer::Ogg;
  }
  if (ext == u"flac"_s) {
    return AudioContainer::Flac;
  }
  return std::nullopt;
}

namespace {

// Encodes the open source to the end (or to a stop), then copies the tags.
template <typename Source>
Mp3ConversionJob::Result Encode(Source& source, const Mp3ConversionJob::Request& request,
                                const std::stop_token& stop,
                                const std::function<void(int)>& progress) {
  using Outcome = Mp3ConversionJob::Outcome;
  const AudioFormat format = source.Format();
  Mp3FileWriter writer;
  Mp3FileWriter::Options options;
  options.bitReservoir = false;
  options.newFileOnly = true;
  tw::Result r =
      writer.Open(request.output, format.sampleRate, format.channels, request.kbps, {}, options);
  if (!r) {
    // Returns without removing anything: the path may hold a file this job did not create.
    return Failed(r.error());
  }
  const auto discard = [&](const QString& error) {
    writer.Close();
    LocalPath::Remove(request.output);
    return Failed(error);
  };

  // Counted at the rate the reader delivers, after any resampling. A 10 s source at 44100 Hz
  // expects 441000 frames, so ten full blocks (46080 frames) show 10. With a duration of 0 the
  // percentage stays 0 until the end.
  const double expected = source.DurationSeconds() * format.sampleRate;
  std::vector<float> block(size_t(kBlockFrames) * size_t(format.channels));
  qint64 done = 0;
  int shown = -1;
  while (!stop.stop_requested()) {
    const int frames = source.Read(block.data(), kBlockFrames);
    // Tested before the end of data, so a damaged source that stops early is a failure and not a
    // short MP3.
    if (!source.Damage().isEmpty()) {
      return discard(source.Damage());
    }
    if (frames == 0) {
      break;
    }
    r = writer.Write(block.data(), frames);
    if (!r) {
      return discard(r.error());
    }
    done += frames;
    // 99 at most until the file is complete.
    const int percent = expected > 0 ? std::clamp(int(double(done) * 100 / expected), 0, 99) : 0;
    if (percent != shown) {
      shown = percent;
      progress(percent);
    }
  }
  r = writer.Close();
  // A stop that comes after the last block counts too: the audio is then complete, but the tags
  // are not copied.
  if (stop.stop_requested()) {
    return {Outcome::kStopped, {}};
  }
  if (!r) {
    LocalPath::Remove(request.output);
    return Failed(r.error());
  }
  r = TagWriter::CopyToId3v2(request.source, request.output);
  if (!r) {
    LocalPath::Remove(request.output);
    return Failed(r.error());
  }
  progress(100);
  return {Outcome::kDone, {}};
}

}  // namespace

Mp3ConversionJob::Result Mp3ConversionJob::Run(const Request& request, const std::stop_token& stop,
                                               const std::function<void(int)>& progress) {
  // The common 16-bit WAV at a rate the MP3 takes goes from the file to the encoder directly.
  if (request.container == AudioContainer::Wav) {
    PcmWavReader wav;
    if (wav.Open(request.source) &&
        Mp3FileWriter::SampleRateFor(wav.Format().sampleRate, request.kbps) ==
            wav.Format().sampleRate) {
      return Encode(wav, request, stop, progress);
    }
  }
  AudioDecoder decoder;
  tw::Result r = decoder.Open(request.source, OutputChannels::MonoStereo, {}, request.container);
  if (!r) {
    return Failed(r.error());
  }
  const int rate = Mp3FileWriter::SampleRateFor(decoder.Format().sampleRate, request.kbps);
  // The file's rate is known only after the first Open, hence a second one. MP3 goes no higher
  // than 48 kHz, so a 96 kHz source comes this way.
  if (rate != decoder.Format().sampleRate) {
    r = decoder.Open(request.source, OutputChannels::MonoStereo, {rate, 0}, request.container);
    if (!r) {
      return Failed(r.error());
    }
  }
  return Encode(decoder, request, stop, progress);
}

}  // namespace tw
