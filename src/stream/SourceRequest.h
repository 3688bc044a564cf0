#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tw {

// The request head of a source client on the radio port: a live presenter's program (or
// ffmpeg) sending its stream with PUT (or the older SOURCE) to a mount, and the same clients'
// title updates, a GET of /admin/metadata?mode=updinfo&song=... . Both carry HTTP Basic
// credentials. The parser keeps the password for the one check it is read for; nothing here
// ever formats it into a text.
//
// Thread contract: stateless, called on the stream server thread (and by the fuzz target).
class SourceRequest {
 public:
  enum class Kind {
    None,      // neither: some other request of the radio port
    Source,    // PUT or SOURCE: a stream follows the head
    Metadata,  // a title update
  };

  // The longest title kept from an update; a longer one is cut (an ICY block holds 4080 bytes).
  static constexpr qsizetype kMaxSongBytes = 1024;
  // The longest user name and password read from the credentials.
  static constexpr qsizetype kMaxCredentialBytes = 256;

  struct Parsed {
    Kind kind = Kind::None;
    QByteArray mount;  // the path without its leading '/' ("live")
    bool hasCredentials = false;
    QString user;  // from Authorization: Basic (UTF-8)
    QString password;
    QByteArray contentType;       // lower case, without parameters ("audio/mpeg")
    bool expectContinue = false;  // "Expect: 100-continue": the client waits for the 100
    QString name;                 // ice-name: the show's name, when the client sends one
    QString song;                 // Metadata: the new title (UTF-8, decoded)
    bool updinfo = false;         // Metadata: mode=updinfo
  };

  // Parses a complete head (the bytes before the empty line); anything it cannot read
  // leaves the field empty.
  static Parsed Parse(QByteArrayView head);
  // Where the body begins: after the head's empty line (CR LF or bare LF lines); -1 while the
  // head has not ended.
  static qsizetype BodyStart(QByteArrayView received);
  // Whether a request line starts a source's request.
  static bool IsSourceMethod(QByteArrayView head);
  // %XX and '+' of a query value decoded; invalid escapes kept as they are.
  static QByteArray DecodeQueryValue(QByteArrayView value);
};

}  // namespace tw
