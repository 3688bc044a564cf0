#pragma once

#include <QString>

namespace tw {

// The account choice of the FTP page ("Аккаунт").
enum class PublicationAccount { Default, Old, File };

// Where a publication stores the record on the server: by the account, and by whether the
// player file (sonvale.ini) or else the main-station marker lies in the station folder.
class RemotePath {
 public:
  static QString Record(PublicationAccount account, bool playerFile, bool mainStationMarker,
                        const QString& siteFolder, const QString& stationId);
  // The reconnection upload: the site folder's record named after the genre field.
  static QString Reconnection(const QString& siteFolder, const QString& genreName);
  // Whether a name read from a file can stand as one file name on the server: not empty, no
  // folder separator, no control character, not "." or "..".
  static bool IsPlainName(const QString& name);
};

}  // namespace tw
