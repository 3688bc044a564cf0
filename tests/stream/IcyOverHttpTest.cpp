/*
 * Serves one generated MP3 tone over a local HTTP port and lets ffprobe read it back. The request
 * is gathered and classified, then the response head and the interleaved audio are written to the
 * socket, and ffprobe's JSON must show the station's name, genre and track title. Server and test
 * share one thread, so the answer is produced while the test waits.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include "stream/IcyInterleaver.h"
#include "stream/IcyMetadataBlock.h"
#include "stream/Mp3ResponseHead.h"
#include "stream/Mp3Tone.h"
#include "stream/RadioPortRoute.h"
#include "support/TestSupport.h"

namespace tw {
namespace {

// ffprobe, a real ICY client, against answers made of our pieces: the head, then the tone
// through an interleaver in chunks as the ring holds them.
TEST(IcyOverHttpTest, FfprobeReadsTheStationAndTheTitle) {
  const QByteArray tone = test::EncodeMp3(QStringLiteral("sine=frequency=440:duration=4"));
  // Four seconds at 128 kbit/s are about 64000 bytes, so this catches a failed or badly cut
  // encoding.
  ASSERT_GT(tone.size(), 40000);

  StationStatus status;
  status.name = QStringLiteral("Радио «Тест»");
  status.genre = QStringLiteral("jazz");
  status.mp3Kbps = 128;
  const QString artist = QStringLiteral("Guns N' Roses");
  const QString title = QStringLiteral("Ария");

  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  RadioPortRoute::Route route;
  QObject::connect(&server, &QTcpServer::newConnection, [&] {
    QTcpSocket* socket = server.nextPendingConnection();
    // A request may come in several pieces; the shared buffer keeps them between calls of the
    // lambda.
    auto received = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [&, socket, received] {
      received->append(socket->readAll());
      route = RadioPortRoute::Classify(*received);
      if (route.kind == RadioPortRoute::Kind::Incomplete) {
        return;
      }
      // The request is answered once; later data must not start a second answer.
      socket->disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
      socket->write(Mp3ResponseHead::Build(status, route.icyMetadata));
      // An interval of 0 sends the MP3 without blocks, for a client that did not ask for titles.
      IcyInterleaver icy(route.icyMetadata ? Mp3ResponseHead::kMetaInt : 0,
                         IcyMetadataBlock::ForTrack(artist, title));
      // The last chunk is shorter: of 64000 bytes, fifteen chunks take 62700 and the last one
      // 1300.
      for (qsizetype at = 0; at < tone.size(); at += 4180) {
        QByteArrayView chunk =
            QByteArrayView(tone).sliced(at, std::min<qsizetype>(4180, tone.size() - at));
        while (!chunk.isEmpty()) {
          const IcyInterleaver::Plan plan = icy.Next(chunk);
          for (int i = 0; i < plan.count; ++i) {
            socket->write(plan.pieces[i].data(), plan.pieces[i].size());
          }
          // The socket buffers what it is given, so the whole plan counts as sent. Sent returns
          // only the MP3 bytes in it, and the chunk advances by those, not by the block's.
          chunk = chunk.sliced(icy.Sent(plan.Bytes()));
        }
      }
      // Buffered data is still written before the connection closes.
      socket->disconnectFromHost();
    });
  });

  QProcess ffprobe;
  ffprobe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                 QStringLiteral("format_tags:stream=codec_name,bit_rate"), QStringLiteral("-of"),
                 QStringLiteral("json"),
                 QStringLiteral("http://127.0.0.1:%1/stream.mp3").arg(server.serverPort())});
  // The wait must keep the event loop running; a blocking waitForFinished would leave the server
  // in this thread unable to answer.
  ASSERT_TRUE(test::WaitUntil([&] { return ffprobe.state() == QProcess::NotRunning; }, 30000));
  ASSERT_EQ(ffprobe.exitCode(), 0) << ffprobe.readAllStandardError().constData();
  EXPECT_EQ(route.kind, RadioPortRoute::Kind::Mp3Stream);
  EXPECT_TRUE(route.icyMetadata);

  const QJsonObject o = QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
  const QJsonObject tags = o.value(u"format").toObject().value(u"tags").toObject();
  EXPECT_EQ(tags.value(u"icy-name").toString(), status.name);
  EXPECT_EQ(tags.value(u"icy-genre").toString(), status.genre);
  // The plain apostrophe would end the quoted field, so it arrives as a typographic one.
  EXPECT_EQ(tags.value(u"StreamTitle").toString(), QStringLiteral("Guns N’ Roses - Ария"));
  const QJsonObject stream = o.value(u"streams").toArray().first().toObject();
  EXPECT_EQ(stream.value(u"codec_name").toString(), QStringLiteral("mp3"));
  EXPECT_EQ(stream.value(u"bit_rate").toString(), QStringLiteral("128000"));
}

}  // namespace
}  // namespace tw
