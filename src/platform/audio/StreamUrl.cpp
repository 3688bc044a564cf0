/*
 * Cuts the six-character scheme, however it is capitalised, and puts the readers' scheme in front.
 */
#include "platform/audio/StreamUrl.h"

using namespace Qt::StringLiterals;

namespace tw {

QString StreamUrl::ForReader(const QString& url) {
  if (url.startsWith(u"mms://"_s, Qt::CaseInsensitive)) {
    return u"mmsh://"_s + url.mid(6);
  }
  return url;
}

}  // namespace tw
