/*
 * Renders the radio port's listener page as a complete HTTP answer. Response gets the HTML from
 * Body and puts a head with its length in front. Body escapes the status texts and hands them to
 * Fill, which sets them into a template loaded from the program's resources; the stream list from
 * StreamChoices takes the same route. Only the cached template outlives a call.
 */
#include "stream/ListenPage.h"

#include <QFile>
#include <QList>

#include "stream/HttpResponseHead.h"
#include "stream/RadioPortRoute.h"
#include "stream/StreamOffers.h"

// The resources live in the core's static library: named once so the linker keeps them.
static void InitListenResources() {
  // The macro declares an external function, so it has to be expanded outside any namespace;
  // inside tw it would name a symbol that does not exist.
  Q_INIT_RESOURCE(listen);
}

namespace tw {

namespace {

const QByteArray& Template() {
  // Runs on the first call only. The resources have to be registered before the file is opened,
  // since the path is looked up among them.
  static const QByteArray page = [] {
    InitListenResources();
    QFile file(QStringLiteral(":/listen/index.html"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  return page;
}

}  // namespace

QByteArray ListenPage::HtmlEscaped(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  QByteArray out;
  out.reserve(utf8.size() + utf8.size() / 8);
  // Going byte by byte is enough: in UTF-8 each byte of a non-ASCII character is 0x80 or above, so
  // none can be mistaken for one of the five. Text that is already escaped gets escaped once more.
  for (const char c : utf8) {
    switch (c) {
      case '&':
        out.append("&amp;");
        break;
      case '<':
        out.append("&lt;");
        break;
      case '>':
        out.append("&gt;");
        break;
      case '"':
        out.append("&quot;");
        break;
      case '\'':
        out.append("&#39;");
        break;
      default:
        out.append(c);
    }
  }
  return out;
}

QByteArray ListenPage::Fill(const QByteArray& page,
                            const QList<std::pair<QByteArray, QByteArray>>& values) {
  QByteArray out;
  out.reserve(page.size() + 1024);
  qsizetype from = 0;
  while (true) {
    const qsizetype open = page.indexOf("{{", from);
    const qsizetype close = open < 0 ? -1 : page.indexOf("}}", open + 2);
    // No complete placeholder is left, so the rest goes out as it stands, including a {{ that is
    // never closed.
    if (close < 0) {
      out.append(QByteArrayView(page).sliced(from));
      return out;
    }
    // For a{{name}}b, open is 1 and close is 7, so the key is the 4 bytes from 3 and the search
    // goes on from 9.
    const QByteArrayView key = QByteArrayView(page).sliced(open + 2, close - open - 2);
    const auto found = std::find_if(values.begin(), values.end(),
                                    [&](const auto& value) { return value.first == key; });
    out.append(QByteArrayView(page).sliced(from, open - from));
    if (found == values.end()) {
      out.append(QByteArrayView(page).sliced(open, close + 2 - open));
    } else {
      out.append(found->second);
    }
    from = close + 2;
  }
}

QByteArray ListenPage::StreamChoices(const StationStatus& status) {
  // What a browser plays best for the bits: Opus, then AAC, then MP3 (the low MP3 is for
  // players that ask for it by name).
  QByteArray out;
  for (const StreamFormat f : {StreamFormat::Opus, StreamFormat::Aac, StreamFormat::Mp3}) {
    if (!status.OfferOf(f).on) {
      continue;
    }
    // Tests the output, not the loop position, so a format that is off leaves no stray comma. With
    // none on, the result is empty.
    if (!out.isEmpty()) {
      out.append(',');
    }
    out.append(RadioPortRoute::PathOf(f)).append('|');
    out.append(f == StreamFormat::Opus ? QByteArray("audio/ogg; codecs=opus")
                                       : StreamOffers::ContentType(f));
  }
  return out;
}

QByteArray ListenPage::Body(const StationStatus& status) {
  return Fill(Template(),
              {{"name", HtmlEscaped(status.name)},
               {"description", HtmlEscaped(status.description)},
               {"artist", HtmlEscaped(status.artist)},
               {"title", HtmlEscaped(status.title)},
               {"listeners", QByteArray::number(status.listeners)},
               {"onAirText", HtmlEscaped(status.onAir ? QStringLiteral("Сейчас в эфире")
                                                      : QStringLiteral("Эфир не идёт"))},
               {"onAirClass", status.onAir ? QByteArray() : QByteArray("off")},
               {"streams", HtmlEscaped(QString::fromLatin1(StreamChoices(status)))}});
}

QByteArray ListenPage::Response(const StationStatus& status) {
  // Built before the head because Content-Length needs its size in UTF-8 bytes, not in characters.
  const QByteArray body = Body(status);
  HttpResponseHead head("HTTP/1.0 200 OK");
  head.Add("Content-Type", "text/html; charset=utf-8")
      .Add("Content-Length", QByteArray::number(body.size()))
      .Add("Cache-Control", "no-cache")
      .Add("X-Content-Type-Options", "nosniff")
      // Only our own inline script and style, the stream, the status and the listener chart
      // from this origin:
      // nothing a station text could smuggle in would load or run.
      .Add("Content-Security-Policy",
           "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
           "media-src 'self'; connect-src 'self'; img-src 'self'; base-uri 'none'; "
           "form-action 'none'")
      .Add("Connection", "close");
  return head.Bytes() + body;
}

}  // namespace tw
