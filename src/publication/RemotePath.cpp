/*
 * Joins the server path of a record from facts the caller has already gathered, without touching
 * disk or network, and tests whether a name can stand as one path part.
 */
#include "publication/RemotePath.h"

using namespace Qt::StringLiterals;

namespace tw {

QString RemotePath::Record(PublicationAccount account, bool playerFile, bool mainStationMarker,
                           const QString& siteFolder, const QString& stationId) {
  // The community's main record, named only when no player file says otherwise.
  const bool main = !playerFile && mainStationMarker;
  const QString name = main ? u"radio.dat"_s : stationId + u".dat"_s;
  switch (account) {
    case PublicationAccount::Default:
      return siteFolder + u"/www/files/Sonvale/"_s + name;
    case PublicationAccount::Old:
      return u'/' + name;
    case PublicationAccount::File:
      break;
  }
  // The File account ignores both flags and names the record after the station: with the marker
  // alone, id "7" gives "/7.dat" where Old gives "/radio.dat".
  return u'/' + stationId + u".dat"_s;
}

QString RemotePath::Reconnection(const QString& siteFolder, const QString& genreName) {
  return siteFolder + u"/www/files/"_s + genreName + u".dat"_s;
}

bool RemotePath::IsPlainName(const QString& name) {
  if (name.isEmpty() || name == u"."_s || name == u".."_s) {
    return false;
  }
  for (const QChar c : name) {
    if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f) {
      return false;
    }
  }
  return true;
}

}  // namespace tw
