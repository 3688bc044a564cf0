// Writes the listen page the radio port serves, for a station described by a JSON document
// of the /status.json shape on standard input, to standard output (the head left out). The
// browser test's stand-in server serves it, so the page under test is the product's bytes.
// Usage: tw_render_listen_page < status.json > index.html
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "stream/ListenPage.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QFile in;
  QFile out;
  if (!in.open(stdin, QIODevice::ReadOnly) || !out.open(stdout, QIODevice::WriteOnly)) {
    return 2;
  }
  QJsonParseError error;
  const QJsonObject o = QJsonDocument::fromJson(in.readAll(), &error).object();
  if (error.error != QJsonParseError::NoError) {
    return 1;
  }
  tw::StationStatus status;
  status.name = o.value(u"name").toString();
  status.description = o.value(u"description").toString();
  status.link = o.value(u"link").toString();
  status.genre = o.value(u"genre").toString();
  status.artist = o.value(u"nowPlaying").toObject().value(u"artist").toString();
  status.title = o.value(u"nowPlaying").toObject().value(u"title").toString();
  status.listeners = o.value(u"listeners").toInt();
  status.onAir = o.value(u"onAir").toBool();
  const QByteArray page = tw::ListenPage::Body(status);
  return out.write(page) == page.size() ? 0 : 2;
}
