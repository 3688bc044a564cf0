/*
 * Answers which encoded streams are on offer and how each is named to players and people.
 */
#include "stream/StreamOffers.h"

using namespace Qt::StringLiterals;

namespace tw {

std::vector<StreamFormat> StreamOffers::Offered(const StationStatus& status) {
  std::vector<StreamFormat> out;
  // The order is spelled out because callers rely on it. OfferOf always reports Mp3 as on, so the
  // list is never empty.
  for (const StreamFormat f :
       {StreamFormat::Mp3, StreamFormat::Aac, StreamFormat::Opus, StreamFormat::Mp3Low}) {
    if (status.OfferOf(f).on) {
      out.push_back(f);
    }
  }
  return out;
}

QByteArray StreamOffers::ContentType(StreamFormat format) {
  switch (format) {
    case StreamFormat::Aac:
      return "audio/aac";
    case StreamFormat::Opus:
      return "audio/ogg";
    case StreamFormat::Mp3:
    case StreamFormat::Mp3Low:
      break;
  }
  return "audio/mpeg";
}

QString StreamOffers::Label(StreamFormat format, int kbps) {
  // Both MP3 streams are called "MP3", so only the bitrate tells their labels apart.
  const QString codec = format == StreamFormat::Aac    ? u"AAC"_s
                        : format == StreamFormat::Opus ? u"Opus"_s
                                                       : u"MP3"_s;
  return codec + u' ' + QString::number(kbps) + u" kbit/s"_s;
}

}  // namespace tw
