#include "station/StationAudience.h"

#include <algorithm>

#include "chat/PeerServer.h"
#include "stream/StreamOutput.h"

namespace tw {

ListenerSample StationAudience::Counts() const {
  ListenerSample sample;
  // The two counts are taken one after the other while the stream thread admits listeners:
  // never let the difference go below zero.
  // The HTTP streams (MP3 at both bitrates, AAC, Opus) share the column beside Windows Media.
  for (const StreamFormat f : kStreamFormats) {
    sample.mp3 += stream_.ClientCountOf(f);
  }
  sample.wma = std::max(0, stream_.ClientCount() - sample.mp3);
  sample.chat = chat_.ConnectionCount();
  sample.service = service_.ConnectionCount();
  return sample;
}

}  // namespace tw
