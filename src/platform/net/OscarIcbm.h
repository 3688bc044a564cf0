#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tw {

// The instant messages of family 4 (ICBM): an incoming 04,07 read into its sender and text,
// an outgoing 04,06 built from a recipient and a text.
class OscarIcbm {
 public:
  // libpurple's cap on one message's text, in bytes.
  static constexpr qsizetype kMaxTextBytes = 2544;

  struct Incoming {
    enum class Kind {
      Message,    // sender and text are set
      Ignored,    // well formed, but nothing to obey (a rendezvous, a non-text ICQ message)
      Malformed,  // a length or count ran past the bytes received
    };
    Kind kind = Kind::Malformed;
    QString sender;  // the sender's number as the server stamped it
    QString text;
  };

  // Reads the data of an 04,07. Channel 1 text in charset 2 is UCS-2BE; charsets 0 and 3 (and
  // any other) are taken as Windows-1251, the legacy code page of the station's senders.
  // Channel 4 carries an ICQ message whose own sender field the sender's client writes; the
  // server's sender field outside it is the one used.
  static Incoming ParseIncoming(QByteArrayView data);

  // The data of an 04,06 with a channel-1 text: charset 0 when the text is plain ASCII, else
  // UCS-2BE (charset 2), cut to kMaxTextBytes at a character boundary.
  static QByteArray BuildOutgoing(QByteArrayView cookie, const QString& recipient,
                                  const QString& text);
};

}  // namespace tw
