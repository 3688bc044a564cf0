#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace tw {

// Where and how the OSCAR client logs in. There is no built-in host: the public service is
// gone, and each revival server is the operator's choice.
struct OscarServer {
  enum class Method {
    Md5,       // BUCP with the MD5(password) hash and TLV 0x4C
    Md5Plain,  // BUCP with the older hash over the password itself
    Xor,       // the older channel-1 log-in with the roasted password
  };

  QString host;
  quint16 port = 5190;
  bool tls = false;
  // Tried in order on a fresh connection each, until one gets an answer; a refused password
  // ends the log-in at once.
  QList<Method> methods{Method::Md5};
};

}  // namespace tw
