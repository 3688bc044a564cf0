/*
 * Joins the address and port text into an mms URL, checking neither, and writes it as the only
 * line of mystation.txt.
 */
#include "publication/BareRecord.h"

#include "platform/text/LineFile.h"

using namespace Qt::StringLiterals;

namespace tw {

QString BareRecord::Url(const QString& address, const QString& port) {
  return u"mms://"_s + address + u':' + port;
}

Result BareRecord::WriteBareRecord(const QString& folder, const QString& address,
                                   const QString& port) {
  return LineFile::Write(folder + u"/mystation.txt"_s, {Url(address, port)});
}

}  // namespace tw
