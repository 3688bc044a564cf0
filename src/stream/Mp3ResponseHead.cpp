/*
 * Turns the station's status into the header block sent ahead of an encoded stream; the MP3 form
 * only supplies its own type and bitrate to the general one.
 */
#include "stream/Mp3ResponseHead.h"

#include "stream/HttpResponseHead.h"

namespace tw {

QByteArray Mp3ResponseHead::Build(const StationStatus& status, bool withMetadata) {
  return Build(status, withMetadata, "audio/mpeg", status.mp3Kbps);
}

QByteArray Mp3ResponseHead::Build(const StationStatus& status, bool withMetadata,
                                  QByteArrayView contentType, int kbps) {
  // HTTP/1.0 and no length: the stream ends when either side closes.
  HttpResponseHead head("HTTP/1.0 200 OK");
  head.Add("Content-Type", contentType)
      .Add("Cache-Control", "no-cache")
      .Text("icy-name", status.name)
      .Text("icy-description", status.description)
      .Text("icy-url", status.link)
      .Text("icy-genre", status.genre)
      .Add("icy-br", QByteArray::number(kbps));
  // Mp3ListenerFeed::Answer makes its interleaver under the same condition and with the same
  // kMetaInt; if the two differed, the client would take title blocks for audio.
  if (withMetadata) {
    head.Add("icy-metaint", QByteArray::number(kMetaInt));
  }
  return head.Bytes();
}

}  // namespace tw
