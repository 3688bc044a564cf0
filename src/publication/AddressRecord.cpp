/*
 * Turns a stream URL and a content choice into the lines of the published record, reading the
 * notice texts from the options at the time of the call.
 */
#include "publication/AddressRecord.h"

#include "publication/PublicationOptions.h"

using namespace Qt::StringLiterals;

namespace tw {

QStringList AddressRecord::Lines(const QString& url, RecordContent content,
                                 const PublicationOptions& options) {
  switch (content) {
    case RecordContent::Url:
      return {url, u"URL"_s};
    case RecordContent::Message:
      return {url, u"MSG"_s, options.MessageText.Get()};
    case RecordContent::Redirect:
      return {url, u"RDR"_s, options.RedirectText.Get()};
    case RecordContent::Failure:
      return {url, u"MSG"_s, options.FailureText.Get()};
  }
  // Reached only by a value outside the four cases, which a cast from int can produce.
  return {url, u"URL"_s};
}

}  // namespace tw
