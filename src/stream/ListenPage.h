#pragma once

#include <QByteArray>
#include <QString>

#include "stream/StationStatus.h"

namespace tw {

// The page a browser gets for GET / on the radio port: the station's name and description,
// what is on air, the listener count and a play button for /stream.mp3. The page itself comes
// from the station's resources (no outside script, font or image); its script refreshes the
// texts from /status.json through textContent, and the first render here inserts them
// HTML-escaped, so no station text is ever read as markup.
//
// Thread contract: stateless, callable on any thread (the template is read once, under the
// guard of a function-local static).
class ListenPage {
 public:
  // The page's HTML for this status, UTF-8.
  static QByteArray Body(const StationStatus& status);
  // The streams the page's player chooses from, "path|type" each, best first.
  static QByteArray StreamChoices(const StationStatus& status);
  // The whole answer: head and body.
  static QByteArray Response(const StationStatus& status);

  // text with & < > " ' written as character references, UTF-8.
  static QByteArray HtmlEscaped(const QString& text);
  // Fills each {{key}} of page with the value of that key; unknown keys stay as they are.
  // A single pass: a value holding "{{...}}" is never filled again.
  static QByteArray Fill(const QByteArray& page,
                         const QList<std::pair<QByteArray, QByteArray>>& values);
};

}  // namespace tw
