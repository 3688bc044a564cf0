/*
 * Runs a real icecast2 process from a configuration written into the temporary folder, and reads
 * its state over HTTP. Start writes the file, launches the server and asks for its status page
 * until it answers; Source parses that same page, so both depend on Get. Port and folder stay the
 * same for the object's life, which lets Start follow Kill and bring the server back where its
 * clients expect it.
 */
#include "broadcast/IcecastServer.h"

#include <unistd.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace tw::test {
namespace {

// Blocks the caller in a nested event loop, so the thread's other Qt events go on meanwhile. Any
// failure gives an empty body, which Start takes as "not up yet" and Source as "no source".
QByteArray Get(const QString& url) {
  QNetworkAccessManager manager;
  QNetworkRequest request{QUrl(url)};
  // finished is also emitted on a timeout, so a server that accepts and stays silent cannot hold
  // the loop for good.
  request.setTransferTimeout(2000);
  QNetworkReply* reply = manager.get(request);
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  loop.exec();
  const QByteArray body =
      reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
  reply->deleteLater();
  return body;
}

}  // namespace

IcecastServer::IcecastServer(int port, QString sourcePassword)
    : port_(port), password_(std::move(sourcePassword)) {}

IcecastServer::~IcecastServer() {
  Kill();
}

bool IcecastServer::Start() {
  const QString dir = dir_.path();
  const bool root = ::geteuid() == 0;
  // QTemporaryDir opens its folder to the owner alone, so "nobody" could not create a file in it.
  if (root) {
    // The server writes its logs here after giving up root.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                   QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                   QFileDevice::WriteOther | QFileDevice::ExeOther);
  }
  // With a burst size of 0 a new listener gets only what the source sends from then on, not a
  // backlog. %4 stays empty unless running as root.
  const QString config =
      u"<icecast>\n"
      "  <location>loopback</location><admin>test@localhost</admin>\n"
      "  <limits><sources>4</sources><source-timeout>5</source-timeout>"
      "<burst-size>0</burst-size></limits>\n"
      "  <authentication><source-password>%1</source-password>"
      "<admin-user>admin</admin-user><admin-password>admin-test</admin-password>"
      "</authentication>\n"
      "  <hostname>127.0.0.1</hostname>\n"
      "  <listen-socket><port>%2</port><bind-address>127.0.0.1</bind-address></listen-socket>\n"
      "  <fileserve>1</fileserve>\n"
      // The station sends its texts as UTF-8; Icecast 2.4 takes ISO 8859-1 unless told.
      "  <mount type=\"default\"><charset>UTF-8</charset></mount>\n"
      "  <paths><basedir>/usr/share/icecast2</basedir><logdir>%3</logdir>"
      "<webroot>/usr/share/icecast2/web</webroot><adminroot>/usr/share/icecast2/admin</adminroot>"
      "</paths>\n"
      "  <logging><accesslog>access.log</accesslog><errorlog>error.log</errorlog>"
      "<loglevel>3</loglevel></logging>\n"
      "  <security><chroot>0</chroot>%4</security>\n"
      "</icecast>\n"_s.arg(password_.toHtmlEscaped())
          .arg(port_)
          .arg(dir.toHtmlEscaped())
          .arg(root ? u"<changeowner><user>nobody</user><group>nogroup</group></changeowner>"_s
                    : QString());
  QFile file(dir + u"/icecast.xml"_s);
  if (!file.open(QIODevice::WriteOnly) || file.write(config.toUtf8()) < 0) {
    return false;
  }
  // Closing flushes the text to disk before the server reads it.
  file.close();
  process_.setProcessChannelMode(QProcess::MergedChannels);
  process_.setStandardOutputFile(dir + u"/console.log"_s);
  process_.start(QString::fromLatin1(kBinary), {u"-c"_s, file.fileName()});
  if (!process_.waitForStarted(5000)) {
    return false;
  }
  // A started process is not listening yet. The clock is read only between requests, so one begun
  // just before 10 s can stretch the wait by its own 2 s.
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 10000) {
    if (Get(u"http://127.0.0.1:%1/status-json.xsl"_s.arg(port_)).contains("icestats")) {
      return true;
    }
    QThread::msleep(50);
  }
  return false;
}

// The server gets no chance to say goodbye to its sources. Waiting for its end frees the port for
// another Start.
void IcecastServer::Kill() {
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished(5000);
  }
}

QJsonObject IcecastServer::Source(const QString& mount) const {
  const QJsonObject stats =
      QJsonDocument::fromJson(Get(u"http://127.0.0.1:%1/status-json.xsl"_s.arg(port_)))
          .object()[u"icestats"_s]
          .toObject();
  // One source is an object, several an array.
  QJsonArray sources;
  const QJsonValue value = stats[u"source"_s];
  if (value.isArray()) {
    sources = value.toArray();
  } else if (value.isObject()) {
    sources.append(value);
  }
  for (const QJsonValue& s : sources) {
    // The mount's leading slash makes this a whole-name match: "/tonwell.mp3" does not fit a URL
    // ending in "/my-tonwell.mp3".
    if (s.toObject()[u"listenurl"_s].toString().endsWith(mount)) {
      return s.toObject();
    }
  }
  return {};
}

QByteArray IcecastServer::ErrorLog() const {
  QFile log(dir_.path() + u"/error.log"_s);
  return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

}  // namespace tw::test
