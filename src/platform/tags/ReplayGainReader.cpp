/*
 * Turns the ReplayGain properties of one audio file into a loudness. Read opens the file and
 * fetches its property map once, Take builds a result from one gain and peak pair, and Number
 * parses a single value. An empty optional means "absent" at every level, so a failed step simply
 * leads to the fallback or to no result.
 */
#include "platform/tags/ReplayGainReader.h"

#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>

#include <cmath>

#include "platform/system/LocalPath.h"

namespace tw {
namespace {

// The leading number of a tag value such as "-6.52 dB" or "0.988553".
std::optional<double> Number(const TagLib::PropertyMap& map, const char* key) {
  const auto it = map.find(key);
  if (it == map.end() || it->second.isEmpty()) {
    return std::nullopt;
  }
  QString text = QString::fromStdString(it->second.front().to8Bit(true)).trimmed();
  if (text.endsWith(QStringLiteral("dB"), Qt::CaseInsensitive)) {
    text.chop(2);
  }
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

std::optional<TrackLoudness> Take(const TagLib::PropertyMap& map, const char* gainKey,
                                  const char* peakKey) {
  const auto gain = Number(map, gainKey);
  // Beyond +-60 dB a gain is a damaged tag, not a measure.
  if (!gain || std::fabs(*gain) > 60) {
    return std::nullopt;
  }
  const auto peak = Number(map, peakKey);
  const bool peakOk = peak && *peak > 0 && *peak < 100;
  // A gain of -6.52 gives -18 + 6.52 = -11.48 LUFS, and a peak of 0.5 about -6.02 dB. The lower
  // limit on the peak keeps zero and negatives out of the logarithm.
  return TrackLoudness{ReplayGainReader::kReferenceLufs - *gain,
                       peakOk ? 20 * std::log10(*peak) : 0.0};
}

}  // namespace

std::optional<TrackLoudness> ReplayGainReader::Read(const QString& path) {
  // A FIFO or device would block TagLib's open.
  if (!LocalPath::IsFile(path)) {
    return std::nullopt;
  }
  const QByteArray name = LocalPath::Encode(path);
  TagLib::FileRef ref(name.constData(), false);
  if (ref.isNull() || !ref.file()) {
    return std::nullopt;
  }
  const TagLib::PropertyMap map = ref.file()->properties();
  if (auto track = Take(map, "REPLAYGAIN_TRACK_GAIN", "REPLAYGAIN_TRACK_PEAK")) {
    return track;
  }
  return Take(map, "REPLAYGAIN_ALBUM_GAIN", "REPLAYGAIN_ALBUM_PEAK");
}

}  // namespace tw
