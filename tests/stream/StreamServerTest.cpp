/*
 * Runs a StreamServer on the loopback address and checks what comes out of it, byte by byte with
 * raw socket clients and end to end with the real ffmpeg and ffprobe. ffmpeg encodes one sine tone
 * to an ASF file for the whole suite, and a feeder pushes that file's packets into the server at a
 * chosen speed. A typical test starts both, connects clients, waits for a condition with a time
 * limit, then parses the received body into chunks and compares them with the file's own header
 * and packets. The server's signals are collected in lists, so a test can also check who was
 * reported as coming and going. Ending the session is part of many tests, because only a closed
 * connection gives a complete body to judge.
 */
#include <gtest/gtest.h>

#include <limits>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "stream/AsfFileFraming.h"
#include "stream/RequestHeader.h"
#include "stream/StreamFeeder.h"
#include "stream/StreamServer.h"
#include "support/HttpGrab.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

using test::HttpGrab;
using test::StreamFeeder;
using test::WaitUntil;

constexpr int kToneHz = 440;
// Bound in milliseconds for one run of ffmpeg or ffprobe; a peer that hangs is killed after it, so
// the suite cannot hang with it.
constexpr int kPeerTimeoutMs = 60000;

// Requests as FFmpeg's mmsh client sends them (the play request with its glued last line).
const QByteArray kDescribeRequest =
    "GET / HTTP/1.1\r\nAccept: */*\r\nUser-Agent: NSPlayer/4.1.0.3856\r\nHost: 127.0.0.1\r\n"
    "Pragma: no-cache,rate=1.000000,stream-time=0,stream-offset=0:0,request-context=1,"
    "max-duration=0\r\nPragma: xClientGUID={c77e7400-738a-11d2-9add-0020af0a3278}\r\n"
    "Connection: Close\r\n\r\n";
const QByteArray kPlayRequest =
    "GET / HTTP/1.1\r\nConnection: close\r\nAccept: */*\r\nUser-Agent: NSPlayer/4.1.0.3856\r\n"
    "Host: 127.0.0.1\r\nPragma: no-cache,rate=1.000000,request-context=2\r\n"
    "Pragma: xPlayStrm=1\r\nPragma: xClientGUID={c77e7400-738a-11d2-9add-0020af0a3278}\r\n"
    "Pragma: stream-switch-count=1\r\nPragma: stream-switch-entry=ffff:1:0 \r\n"
    "Pragma: no-cache,rate=1.000000,stream-time=0Connection: Close\r\n\r\n";
const QByteArray kBrowserRequest =
    "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: Mozilla/5.0\r\n\r\n";

// One chunk as it lies on the wire: 4 bytes of marker, type and length, then, in chunks long
// enough, 8 more bytes before the payload. The length leaves out the first 4 bytes but counts
// those 8: a 3200-byte packet has length 3208 and takes 3212 bytes.
struct MmshChunk {
  quint8 marker = 0;  // byte 0
  char type = 0;      // byte 1
  int length = 0;     // bytes 2-3
  // Stays -1 for a chunk too short to carry it, a value no 16-bit field can give, so it never
  // passes for a match.
  int lengthAgain = -1;
  quint32 locationId = 0;  // or the reason of $E
  quint8 afFlags = 0;
  QByteArray payload;
};

// Splits an MMSH body into chunks; an incomplete last chunk is left out.
std::vector<MmshChunk> ParseChunks(const QByteArray& body) {
  std::vector<MmshChunk> chunks;
  qsizetype at = 0;
  // Four bytes are enough to know a chunk's length. Each turn moves on by at least those four, so
  // even a chunk of length 0 cannot stall the loop.
  while (at + 4 <= body.size()) {
    const auto* p = reinterpret_cast<const uchar*>(body.constData() + at);
    MmshChunk c;
    c.marker = p[0];
    c.type = char(p[1]);
    c.length = qFromLittleEndian<quint16>(p + 2);
    // Tests poll this on a body that is still growing, so a chunk cut off by the end of the data
    // is normal and simply appears in a later call.
    if (at + 4 + c.length > body.size()) {
      break;
    }
    // The end chunk has length 4 and holds nothing but this field; the guard keeps shorter chunks
    // from reading into the next one.
    c.locationId = c.length >= 4 ? qFromLittleEndian<quint32>(p + 4) : 0;
    // With length 8 or more, bytes 4 to 11 are known to lie inside the chunk. The payload starts
    // at byte 12 and is length - 8 bytes long, possibly empty.
    if (c.length >= 8) {
      c.afFlags = p[9];
      c.lengthAgain = qFromLittleEndian<quint16>(p + 10);
      c.payload = body.mid(at + 12, c.length - 8);
    }
    chunks.push_back(c);
    at += 4 + c.length;
  }
  return chunks;
}

// The exit code stays -1 when the program could not start, crashed or was killed, so a comparison
// with 0 covers those cases too.
struct PeerRun {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};

// Runs ffmpeg or ffprobe to the end, killed if it outlives the bound.
PeerRun RunPeer(const QString& program, const QStringList& args) {
  QProcess process;
  process.start(program, args);
  PeerRun run;
  if (!process.waitForStarted(10000)) {
    run.err = "cannot start " + program.toUtf8();
    return run;
  }
  // Blocks this thread but keeps draining the child's pipes, so large output does not stall the
  // child. The thread's event loop does not run meanwhile; signals queued to it arrive only
  // afterwards.
  if (!process.waitForFinished(kPeerTimeoutMs)) {
    process.kill();
    process.waitForFinished(5000);
  }
  // A killed process reports CrashExit, and its exitCode() means nothing then.
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = process.readAllStandardOutput();
  run.err = process.readAllStandardError();
  return run;
}

QStringList DecodeArgs(quint16 port, int seconds) {
  // The output is raw little-endian 16-bit mono at 44100 Hz on stdout, the form PitchHz expects: 3
  // seconds are 264,600 bytes. As -t stands after -i, it limits the decoded output, not the
  // reading of the input.
  return {u"-nostdin"_s,
          u"-v"_s,
          u"error"_s,
          u"-i"_s,
          u"mmsh://127.0.0.1:%1/"_s.arg(port),
          u"-t"_s,
          QString::number(seconds),
          u"-ac"_s,
          u"1"_s,
          u"-ar"_s,
          u"44100"_s,
          u"-f"_s,
          u"s16le"_s,
          u"-"_s};
}

// The pitch of mono 16-bit samples from their zero crossings.
double PitchHz(const QByteArray& pcm) {
  const qsizetype samples = pcm.size() / 2;
  int crossings = 0;
  qint16 previous = 0;
  for (qsizetype i = 0; i < samples; ++i) {
    const auto s = qFromLittleEndian<qint16>(pcm.constData() + 2 * i);
    // A zero sample counts as positive, so silence adds no crossings. The first sample has no
    // predecessor and is skipped.
    if (i > 0 && ((previous < 0) != (s < 0))) {
      ++crossings;
    }
    previous = s;
  }
  // A sine crosses zero twice per period: 880 crossings in 44100 samples give 880 / 2 / 1 s = 440
  // Hz. The rate is fixed here and must match the one in DecodeArgs. No samples give 0, which no
  // tone check accepts.
  return samples > 0 ? crossings / 2.0 / (double(samples) / 44100) : 0;
}

// The encoded tone is made once and shared, as encoding is slow; the server, the feeder and the
// signal lists are new for each test.
class StreamServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir();
    asf_ = new AsfFileFraming();
    const QString path = dir_->filePath(u"tone.asf"_s);
    const PeerRun made =
        RunPeer(u"ffmpeg"_s, {u"-nostdin"_s, u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                              u"sine=frequency=%1:duration=60"_s.arg(kToneHz), u"-c:a"_s,
                              u"wmav2"_s, u"-b:a"_s, u"128k"_s, u"-f"_s, u"asf"_s, path});
    // Only noted here; SetUp turns a failure into a clear message in each test instead of letting
    // them run without packets.
    loaded_ = made.exitCode == 0 && asf_->Load(path).ok();
  }
  static void TearDownTestSuite() {
    delete asf_;
    // Deleting the temporary directory object also removes the tone file from disk.
    delete dir_;
  }

  void SetUp() override {
    ASSERT_TRUE(loaded_) << "ffmpeg could not make the test stream";
    // Connected without a receiver object, these lambdas run in whichever thread emits the signal.
    // The lists have no lock, so they rely on the emission happening in the test's thread.
    QObject::connect(&server_, &StreamServer::ListenerConnected,
                     [this](const QString& a) { connected_.append(a); });
    QObject::connect(&server_, &StreamServer::ListenerDisconnected,
                     [this](const QString& a) { disconnected_.append(a); });
    QObject::connect(&server_, &StreamServer::Failed,
                     [this](const QString& t) { failed_.append(t); });
  }
  void TearDown() override {
    // The feeder stops first because it pushes packets into the server.
    feeder_.Stop(true);
    server_.Stop();
  }

  // Port 0 lets the system choose a free port, so tests must read port() after this call. A
  // maxClients of 0 sets no limit. Waiting for the first packet makes sure a session is on air
  // before a client connects. A failed ASSERT here leaves only this helper, not the calling test.
  void StartServing(double speed, int maxClients = 0) {
    const Result started = server_.Start(0, maxClients);
    ASSERT_TRUE(started.ok()) << started.error().toStdString();
    feeder_.Start(server_, *asf_, speed);
    ASSERT_TRUE(WaitUntil([this] { return feeder_.PacketsSent() > 0; }));
  }
  quint16 port() const { return server_.Port(); }

  static inline QTemporaryDir* dir_ = nullptr;
  static inline AsfFileFraming* asf_ = nullptr;
  static inline bool loaded_ = false;
  StreamServer server_;
  // Declared after server_ and therefore destroyed before it, the same order as in TearDown.
  StreamFeeder feeder_;
  QStringList connected_;
  QStringList disconnected_;
  QStringList failed_;
};

TEST_F(StreamServerTest, PlayFramingFromHeaderToCleanEnd) {
  StartServing(10);
  HttpGrab client(port(), kPlayRequest);
  // Twelve chunks are the header and 11 packets, enough to check a run of consecutive LocationIds.
  ASSERT_TRUE(WaitUntil([&] { return ParseChunks(client.Body()).size() >= 12; }));
  EXPECT_TRUE(client.Head().startsWith("HTTP/1.0 200 OK\r\n"));
  EXPECT_TRUE(client.Head().contains("Content-Type: application/x-mms-framed\r\n"));
  EXPECT_EQ(server_.ClientCount(), 1);
  EXPECT_EQ(server_.ClientAddresses(), QStringList{u"127.0.0.1"_s});
  feeder_.Stop(true);
  ASSERT_TRUE(WaitUntil([&] { return client.Closed(); })) << "the server must close at the end";

  const std::vector<MmshChunk> chunks = ParseChunks(client.Body());
  ASSERT_GE(chunks.size(), 3u);
  const QByteArray header = asf_->LiveHeader();
  EXPECT_EQ(chunks.front().type, 'H');
  EXPECT_EQ(chunks.front().payload, header) << "the header plus the 50 Data Object bytes";
  EXPECT_EQ(chunks.front().afFlags, 0x0C);
  EXPECT_EQ(chunks.front().locationId, 0u);
  // The 8 are the bytes between the length field and the payload, which the length includes.
  EXPECT_EQ(chunks.front().length, int(header.size()) + 8);
  EXPECT_EQ(chunks.front().lengthAgain, chunks.front().length);
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    const MmshChunk& c = chunks[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(c.marker, 0x24) << "never the B bit";
    // The first and last chunks are the header and the end, checked outside the loop.
    if (i == 0 || i + 1 == chunks.size()) {
      continue;
    }
    ASSERT_EQ(c.type, 'D');
    EXPECT_EQ(c.length, c.lengthAgain) << "both length fields equal";
    ASSERT_EQ(c.payload.size(), asf_->packetSize());
    // The modulo covers LocationIds beyond the file's last packet, taken as the file starting
    // over: in a file of 750 packets, LocationId 751 would be packets()[1].
    EXPECT_EQ(c.payload, asf_->packets()[c.locationId % asf_->packets().size()].bytes)
        << "LocationId is the packet's index in the session";
    // The chunk before the first packet is the header, so consecutive numbers can be checked only
    // from the second packet on.
    if (i > 1) {
      EXPECT_EQ(c.locationId, chunks[i - 1].locationId + 1);
    }
  }
  const MmshChunk& end = chunks.back();
  EXPECT_EQ(end.type, 'E');
  EXPECT_EQ(end.length, 4);
  EXPECT_EQ(end.locationId, 0u) << "the end's reason must be zero";

  // The socket's close and the server's signal reach the test by different ways, so the signal
  // needs a wait of its own.
  ASSERT_TRUE(WaitUntil([&] { return disconnected_.size() == 1; }));
  EXPECT_EQ(connected_, QStringList{u"127.0.0.1"_s});
  EXPECT_EQ(disconnected_, QStringList{u"127.0.0.1"_s});
  EXPECT_EQ(server_.ClientCount(), 0);
}

TEST_F(StreamServerTest, LateJoinerStartsNearTheLivePoint) {
  StartServing(20);
  ASSERT_TRUE(WaitUntil([this] { return feeder_.PacketsSent() >= 150; }, 20000));
  // Read before connecting, so it is a lower bound for the live point at the join. 65536 / 3200
  // makes 20 whole packets: with 150 sent, the burst begins near 130, and the allowed 25 leaves
  // some room.
  const int sentBeforeJoin = feeder_.PacketsSent();
  HttpGrab client(port(), kPlayRequest);
  ASSERT_TRUE(WaitUntil([&] { return ParseChunks(client.Body()).size() >= 2; }));
  const std::vector<MmshChunk> chunks = ParseChunks(client.Body());
  EXPECT_EQ(chunks[0].type, 'H');
  ASSERT_EQ(chunks[1].type, 'D');
  // A short burst of the newest packets (64 KiB, about 20 of them), never the whole ring.
  EXPECT_GE(int(chunks[1].locationId), sentBeforeJoin - 25);
  // LocationIds count from 0, so one that was already sent is below the number of packets sent.
  EXPECT_LT(int(chunks[1].locationId), feeder_.PacketsSent());
}

TEST_F(StreamServerTest, DescribeGetsOneHeaderChunkThenClose) {
  StartServing(1);
  HttpGrab client(port(), kDescribeRequest);
  ASSERT_TRUE(WaitUntil([&] { return client.Closed(); })) << "a describe must be closed";
  EXPECT_TRUE(client.Head().startsWith("HTTP/1.0 200 OK\r\n"));
  EXPECT_TRUE(client.Head().contains("Content-Type: application/vnd.ms.wms-hdr.asfv1\r\n"));
  const std::vector<MmshChunk> chunks = ParseChunks(client.Body());
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(chunks[0].type, 'H');
  EXPECT_EQ(chunks[0].payload, asf_->LiveHeader());
  // 12 bytes of framing plus the header and nothing more. ParseChunks silently drops an incomplete
  // tail, so only the total size shows that no stray bytes follow.
  EXPECT_EQ(client.Body().size(), int(asf_->LiveHeader().size()) + 12);
  // Lets a pending signal arrive first; otherwise the list could be empty merely because nothing
  // had been delivered yet.
  QCoreApplication::processEvents();
  EXPECT_TRUE(connected_.isEmpty()) << "a describe is not a listener";
}

TEST_F(StreamServerTest, SessionStartedBeforeTheServerRunsSurvivesRestarts) {
  feeder_.Start(server_, *asf_, 1);
  ASSERT_TRUE(WaitUntil([this] { return feeder_.PacketsSent() > 0; }));
  // The feeder keeps its one session through both runs, so the server must hold on to the header
  // across Stop and Start. The port may change with each start and is read anew.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    ASSERT_TRUE(server_.Start(0, 0).ok());
    HttpGrab client(port(), kDescribeRequest);
    ASSERT_TRUE(WaitUntil([&] { return client.Closed(); }));
    const std::vector<MmshChunk> chunks = ParseChunks(client.Body());
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].payload, asf_->LiveHeader());
    server_.Stop();
  }
}

TEST_F(StreamServerTest, BetweenSessionsRefusedThenTheNewHeaderIsServed) {
  StartServing(10);
  feeder_.Stop(true);
  HttpGrab between(port(), kPlayRequest);
  ASSERT_TRUE(WaitUntil([&] { return between.Closed(); }));
  // Looks at everything received, not the body, because the status line is what matters here.
  EXPECT_TRUE(between.Received().startsWith("HTTP/1.0 503")) << "no session, nothing to play";

  // The next session's header differs (new attributes); a new listener gets that one.
  QByteArray next = asf_->LiveHeader();
  // XOR with a nonzero value always changes the byte, and the length stays the same. The last 50
  // bytes belong to the Data Object, so 60 from the end lies ten bytes ahead of it, inside the
  // header proper.
  next[next.size() - 60] = char(next.at(next.size() - 60) ^ 0x5A);
  // No feeder is needed, since a describe is answered from the header alone.
  server_.StartSession(next, asf_->packetSize(), asf_->bitsPerSecond());
  HttpGrab client(port(), kDescribeRequest);
  ASSERT_TRUE(WaitUntil([&] { return client.Closed(); }));
  const std::vector<MmshChunk> chunks = ParseChunks(client.Body());
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(chunks[0].payload, next);
}

// Another title on air: a header of the session's length is what listeners who join later
// get, in the describe and the play answer alike; one of another length is no header of this
// session's and is ignored.
TEST_F(StreamServerTest, ARetitledHeaderOfTheSessionsLengthIsServedToLaterListeners) {
  StartServing(10);
  const QByteArray header = asf_->LiveHeader();
  QByteArray retitled = header;
  retitled[retitled.size() - 60] = char(retitled.at(retitled.size() - 60) ^ 0x5A);
  struct Case {
    const char* name;
    QByteArray given;
    QByteArray served;
  } cases[] = {
      {"same length", retitled, retitled},
      {"longer", retitled + "x", retitled},
      {"shorter", header.left(header.size() - 1), retitled},
      {"back", header, header},
  };
  // The cases build on each other: the longer and shorter headers must leave the retitled one in
  // place, and only then does the last case bring back the original.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.Header(c.given);
    // A condition that is never true makes this a plain 300 ms wait. An ignored header gives no
    // sign that could be waited for.
    WaitUntil([] { return false; }, 300);  // the server thread takes it in
    for (const QByteArray& request : {kDescribeRequest, kPlayRequest}) {
      HttpGrab client(port(), request);
      // The play answer goes on as long as the session does, so the first chunk is awaited rather
      // than the close.
      ASSERT_TRUE(WaitUntil([&] { return !ParseChunks(client.Body()).empty(); }));
      const MmshChunk first = ParseChunks(client.Body()).front();
      EXPECT_EQ(first.type, 'H');
      EXPECT_EQ(first.payload, c.served);
    }
  }
}

TEST_F(StreamServerTest, PlainHttpClientGetsBareAsf) {
  StartServing(10);
  HttpGrab client(port(), kBrowserRequest);
  const QByteArray header = asf_->LiveHeader();
  const int packet = asf_->packetSize();
  ASSERT_TRUE(WaitUntil([&] { return client.Body().size() >= header.size() + 3 * packet; }));
  EXPECT_TRUE(client.Head().contains("Content-Type: video/x-ms-asf\r\n"));
  const QByteArray body = client.Body();
  EXPECT_TRUE(body.startsWith(AsfFileFraming::HeaderGuid()));
  EXPECT_EQ(body.first(header.size()), header);
  // Then whole packets, in order, without framing.
  const auto& packets = asf_->packets();
  // The listener joins near the live point, so its first packet is not known beforehand. It is
  // searched for in the file, and the one after it must then follow in the body.
  std::size_t first = 0;
  while (first < packets.size() && packets[first].bytes != body.mid(header.size(), packet)) {
    ++first;
  }
  ASSERT_LT(first + 1, packets.size()) << "the first packet after the header is a fed packet";
  EXPECT_EQ(body.mid(header.size() + packet, packet), packets[first + 1].bytes);
  ASSERT_TRUE(WaitUntil([&] { return connected_.size() == 1; }));
  EXPECT_EQ(connected_.front(), u"127.0.0.1"_s);
}

// What the window tells of each listener leaves the server thread with its connect: the player
// it named (bounded, without control characters), the format, since when; the bytes sent follow
// it without a lock and come to exactly what the listener received.
TEST_F(StreamServerTest, EachListenersDetailsComeWithItsConnectAndItsSentBytesFollowIt) {
  struct Case {
    const char* name;
    QByteArray request;
    QString userAgent;
  };
  // In the last case the leading spaces and the control character go; "OddPlayer " with its blank
  // is 10 characters, so kMaxShown - 10 of the 300 x's fill the bound exactly.
  const Case cases[] = {
      {"mmsh player", kPlayRequest, u"NSPlayer/4.1.0.3856"_s},
      {"bare asf", kBrowserRequest, u"Mozilla/5.0"_s},
      {"no user agent", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", QString()},
      {"lower-case name, controls, too long",
       "GET / HTTP/1.1\r\nuser-agent:  Odd\x01Player " + QByteArray(300, 'x') + "\r\n\r\n",
       u"OddPlayer "_s + QString(RequestHeader::kMaxShown - 10, u'x')},
  };
  // Ordered by id, which lets the check below walk it in step with the table. The shared pointers
  // keep the details readable after the listeners have gone.
  std::map<quint64, std::shared_ptr<const ListenerDetails>> details;
  QObject::connect(&server_, &StreamServer::ListenersChanged, [&](const ListenerChange& change) {
    for (const ListenerChange::Entry& e : change.entries) {
      if (e.connected) {
        EXPECT_NE(e.details, nullptr);
        details.emplace(e.id, e.details);
      } else {
        EXPECT_EQ(e.details, nullptr);
      }
    }
  });
  StartServing(10);
  const QDateTime before = QDateTime::currentDateTime();
  std::vector<std::unique_ptr<HttpGrab>> clients;
  for (const Case& c : cases) {
    clients.push_back(std::make_unique<HttpGrab>(port(), c.request));
    // One at a time, so the ids (in order of connection) follow the table.
    ASSERT_TRUE(WaitUntil([&] { return details.size() == clients.size(); })) << c.name;
  }
  const QDateTime after = QDateTime::currentDateTime();
  // More than 20000 bytes each, so that the byte counts compared later cover packets and not just
  // the head and header.
  ASSERT_TRUE(WaitUntil([&] {
    return std::all_of(clients.begin(), clients.end(),
                       [](const auto& c) { return c->Received().size() > 20000; });
  }));
  feeder_.Stop(true);  // the end of the session closes every listener
  ASSERT_TRUE(WaitUntil([&] {
    return std::all_of(clients.begin(), clients.end(), [](const auto& c) { return c->Closed(); });
  }));
  auto it = details.begin();
  for (std::size_t i = 0; i < std::size(cases); ++i, ++it) {
    SCOPED_TRACE(cases[i].name);
    const ListenerDetails& d = *it->second;
    EXPECT_EQ(d.userAgent, cases[i].userAgent);
    EXPECT_EQ(d.format, u"WMA"_s);
    EXPECT_GE(d.since, before.addMSecs(-1000));
    EXPECT_LE(d.since, after);
    // Compared only after the close, when both numbers have stopped moving. Received() includes
    // the HTTP head, so bytesSent counts that as well as the body.
    EXPECT_EQ(qint64(d.bytesSent.load()), clients[i]->Received().size());
  }
}

TEST_F(StreamServerTest, NonHttpOpeningsAreClosedAtOnce) {
  StartServing(1);
  // The probe contains zero bytes, so its length of 20 is given explicitly; built from a plain C
  // string it would end after the first byte.
  const struct {
    const char* name;
    QByteArray bytes;
  } openings[] = {
      {"MMS-over-TCP probe",
       QByteArray("\x01\x00\x00\x00\xCE\xFA\x0B\xB0\x00\x00\x00\x00MMS \x00\x00\x00\x00", 20)},
      {"RTSP", "OPTIONS rtsp://127.0.0.1/ RTSP/1.0\r\nCSeq: 1\r\n\r\n"},
      {"binary", QByteArray(64, '\xFF')},
  };
  for (const auto& opening : openings) {
    QElapsedTimer timer;
    timer.start();
    HttpGrab client(port(), opening.bytes);
    ASSERT_TRUE(WaitUntil([&] { return client.Closed(); }, 3000)) << opening.name;
    // The wait allows 3 s but the close must come within 1 s, so the server has to decide from the
    // opening bytes and not by running into a timeout. It sends no error answer either.
    EXPECT_LT(timer.elapsed(), 1000) << opening.name;
    EXPECT_TRUE(client.Received().isEmpty()) << opening.name;
  }
}

TEST_F(StreamServerTest, FfprobeSeesWmav2) {
  StartServing(1);
  const PeerRun probe = RunPeer(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_streams"_s,
                                               u"mmsh://127.0.0.1:%1/"_s.arg(port())});
  EXPECT_EQ(probe.exitCode, 0) << probe.err.toStdString();
  EXPECT_TRUE(probe.out.contains("codec_name=wmav2")) << probe.out.toStdString();
}

// A listener who joins a stream that has run for a while reads times from near 0, over MMSH
// and as bare ASF: a player shows the stream's start as 0, not as the station's running time.
TEST_F(StreamServerTest, ALateListenersClockStartsNearZero) {
  StartServing(20);
  // 150 packets of about 3200 bytes at 128 kbit/s are some 30 s of stream, fed in about 1.5 s at
  // speed 20.
  ASSERT_TRUE(WaitUntil([this] { return feeder_.PacketsSent() >= 150; }, 20000));
  for (const QString& url :
       {u"mmsh://127.0.0.1:%1/"_s.arg(port()), u"http://127.0.0.1:%1/"_s.arg(port())}) {
    SCOPED_TRACE(url.toStdString());
    const PeerRun probe =
        RunPeer(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_entries"_s, u"format=start_time"_s,
                               u"-of"_s, u"default=nw=1:nk=1"_s, url});
    ASSERT_EQ(probe.exitCode, 0) << probe.err.toStdString();
    bool ok = false;
    const double start = probe.out.trimmed().toDouble(&ok);
    // ffprobe prints the bare value here; if it knows no start time, the text is not a number and
    // fails at this point instead of being read as 0.
    ASSERT_TRUE(ok) << probe.out.toStdString();
    EXPECT_LT(start, 1.0) << "the stream had run for about 30 s";
  }
}

TEST_F(StreamServerTest, TwoPlayersOneJoiningLateBothDecodeTheTone) {
  StartServing(1);
  constexpr int kSeconds = 3;
  // Started directly and not through RunPeer, which would wait for the first to end before the
  // second could join.
  QProcess early;
  QProcess late;
  early.start(u"ffmpeg"_s, DecodeArgs(port(), kSeconds));
  ASSERT_TRUE(early.waitForStarted(10000));
  // The second joins while the first is playing, at another point of the stream.
  ASSERT_TRUE(WaitUntil([&] { return server_.ClientCount() == 1; }, 20000));
  QElapsedTimer playing;
  playing.start();
  WaitUntil([&] { return playing.elapsed() >= 1500; });
  late.start(u"ffmpeg"_s, DecodeArgs(port(), kSeconds));
  ASSERT_TRUE(late.waitForStarted(10000));
  for (QProcess* p : {&early, &late}) {
    if (!p->waitForFinished(kPeerTimeoutMs)) {
      p->kill();
      p->waitForFinished(5000);
    }
  }
  for (QProcess* p : {&early, &late}) {
    const QByteArray pcm = p->readAllStandardOutput();
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    // 90 percent of three seconds, 238,140 of 264,600 bytes, so a slightly short decode still
    // passes.
    EXPECT_GE(pcm.size(), 2 * 44100 * kSeconds * 9 / 10) << "three seconds decoded";
    EXPECT_NEAR(PitchHz(pcm), kToneHz, 15);
  }
  EXPECT_TRUE(WaitUntil([&] { return connected_.size() == 2; }));
}

TEST_F(StreamServerTest, StalledListenerIsDroppedWhileTheOtherKeepsReceiving) {
  StartServing(20);
  HttpGrab reader(port(), kPlayRequest);
  // The last argument makes this client leave its data unread, so the server's writes to it back
  // up.
  HttpGrab stalled(port(), kPlayRequest, false);
  ASSERT_TRUE(WaitUntil([&] { return connected_.size() == 2; }));
  // The kernel's socket buffers take in a good deal before the server notices the stall, hence the
  // long wait.
  ASSERT_TRUE(WaitUntil([&] { return disconnected_.size() == 1; }, 30000))
      << "the stalled listener must be dropped";
  EXPECT_EQ(disconnected_.front(), u"127.0.0.1"_s);
  EXPECT_EQ(server_.ClientCount(), 1);
  const qsizetype before = reader.Received().size();
  ASSERT_TRUE(WaitUntil([&] { return reader.Received().size() > before + 4 * 3200; }));
  EXPECT_FALSE(reader.Closed());
  EXPECT_EQ(server_.SlowListenersDropped(), 1u);
  HttpGrab status(port(), HttpGrab::Get("/status.json"));
  ASSERT_TRUE(WaitUntil([&] { return status.Closed(); }));
  EXPECT_TRUE(status.Body().contains("\"slowListenersDropped\":1")) << status.Body().constData();
}

// The process's threads whose name starts with prefix.
int ThreadsNamed(const QString& prefix) {
  int count = 0;
  // Linux lists each thread of the process as a directory here, with its name in comm. A thread
  // that ends between the listing and the open is left out.
  const QDir tasks(u"/proc/self/task"_s);
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(tasks.filePath(task + u"/comm"_s));
    if (comm.open(QIODevice::ReadOnly) && QString::fromUtf8(comm.readAll()).startsWith(prefix)) {
      ++count;
    }
  }
  return count;
}

// Listeners spread over listener threads: each thread reads copies of the one ring made at each
// offer, so every listener must get every packet from its start to the session's end in order;
// and the accepting thread's counts and per-address places must come back as they leave,
// whichever thread served them.
TEST_F(StreamServerTest, ListenersOnSeveralThreadsEachGetTheWholeStreamAndAreCountedOff) {
  constexpr int kListeners = 40;
  constexpr int kPerThread = 4;
  constexpr int kLeaving = kListeners / 4;
  server_.SetListenersPerThread(kPerThread);
  // The clients share one address, and the bound equals their number exactly. Newcomers can
  // therefore get in only if those who left gave their places back.
  server_.SetConnectionsPerAddress(kListeners, {});
  StartServing(10);
  std::vector<std::unique_ptr<HttpGrab>> clients;
  for (int i = 0; i < kListeners; ++i) {
    clients.push_back(std::make_unique<HttpGrab>(port(), kPlayRequest));
  }
  ASSERT_TRUE(WaitUntil([&] { return server_.ClientCount() == kListeners; }, 20000));
  const int cores = int(std::thread::hardware_concurrency());
  // One core is left out, and 40 / 4 = 10 threads is the most needed: 8 cores give 7 threads, 16
  // give 10. An unknown core count is reported as 0 and gives 1.
  const int threads = std::clamp(cores - 1, 1, kListeners / kPerThread);
  EXPECT_TRUE(WaitUntil([&] { return ThreadsNamed(u"tw-stream-"_s) == threads; }))
      << ThreadsNamed(u"tw-stream-"_s) << " listener threads, not " << threads;
  const auto allHave = [&](std::size_t chunks) {
    return std::all_of(clients.begin(), clients.end(),
                       [chunks](const auto& c) { return ParseChunks(c->Body()).size() >= chunks; });
  };
  ASSERT_TRUE(WaitUntil([&] { return allHave(30); }, 20000));
  // A quarter leave by themselves; as many newcomers from the same address must find their
  // places free again.
  for (int i = 0; i < kLeaving; ++i) {
    clients[std::size_t(i)]->Close();
  }
  ASSERT_TRUE(WaitUntil([&] { return server_.ClientCount() == kListeners - kLeaving; }));
  ASSERT_TRUE(WaitUntil([&] { return disconnected_.size() == kLeaving; }));
  for (int i = 0; i < kLeaving; ++i) {
    // The replacements join later, so their first LocationId differs from the others'; the checks
    // below assume no common start.
    clients[std::size_t(i)] = std::make_unique<HttpGrab>(port(), kPlayRequest);
  }
  ASSERT_TRUE(WaitUntil([&] { return server_.ClientCount() == kListeners; }, 20000));
  ASSERT_TRUE(WaitUntil([&] { return allHave(30); }, 20000));
  feeder_.Stop(true);
  ASSERT_TRUE(WaitUntil(
      [&] {
        return std::all_of(clients.begin(), clients.end(),
                           [](const auto& c) { return c->Closed(); });
      },
      20000))
      << "the session's end closes every listener";

  for (int i = 0; i < kListeners; ++i) {
    SCOPED_TRACE(i);
    const std::vector<MmshChunk> chunks = ParseChunks(clients[std::size_t(i)]->Body());
    ASSERT_GE(chunks.size(), 3u);
    EXPECT_EQ(chunks.front().type, 'H');
    EXPECT_EQ(chunks.back().type, 'E');
    for (std::size_t k = 1; k + 1 < chunks.size(); ++k) {
      ASSERT_EQ(chunks[k].type, 'D');
      ASSERT_EQ(chunks[k].payload.size(), asf_->packetSize());
      if (k > 1) {
        ASSERT_EQ(chunks[k].locationId, chunks[k - 1].locationId + 1) << "no packet missed";
      }
    }
    // The chunk before the end chunk holds the last packet. Counting from 0, its LocationId is one
    // less than the number sent: 199 after 200 packets.
    EXPECT_EQ(int(chunks[chunks.size() - 2].locationId) + 1, feeder_.PacketsSent())
        << "every packet to the last";
  }
  // 40 + 10 = 50, since the ten who left early and their replacements are counted separately.
  ASSERT_TRUE(WaitUntil([&] { return disconnected_.size() == kListeners + kLeaving; }));
  EXPECT_EQ(connected_.size(), kListeners + kLeaving);
  EXPECT_EQ(server_.ClientCount(), 0);
}

TEST_F(StreamServerTest, ListenerLimitRefusesTheNextPlayer) {
  StartServing(1, 1);
  HttpGrab first(port(), kPlayRequest);
  ASSERT_TRUE(WaitUntil([&] { return server_.ClientCount() == 1; }));
  // A plain HTTP client on purpose: the limit holds across both kinds of listener.
  HttpGrab second(port(), kBrowserRequest);
  ASSERT_TRUE(WaitUntil([&] { return second.Closed(); }));
  EXPECT_TRUE(second.Received().startsWith("HTTP/1.0 503")) << second.Received().toStdString();
  EXPECT_EQ(server_.ClientCount(), 1);
  EXPECT_FALSE(first.Closed());
}

// "Максимум:" of ten digits: held at a bound the server can count to, so players are served.
TEST_F(StreamServerTest, AHugeListenerLimitStillServesPlayers) {
  StartServing(1, std::numeric_limits<int>::max());
  HttpGrab player(port(), kPlayRequest);
  ASSERT_TRUE(WaitUntil([&] { return server_.ClientCount() == 1; }));
  EXPECT_FALSE(player.Closed());
}

TEST_F(StreamServerTest, PortTakenCannotCreateFile) {
  QTcpServer taken;
  // The system picks a free port and this socket holds it until the test ends, so the server's own
  // attempt to listen there must fail.
  ASSERT_TRUE(taken.listen(QHostAddress::Any, 0));
  const Result started = server_.Start(taken.serverPort(), 0);
  EXPECT_FALSE(started.ok());
  EXPECT_EQ(started.error(), u"Cannot create file"_s);
  EXPECT_FALSE(server_.IsRunning());
}

TEST_F(StreamServerTest, HeaderTooLargeForOneChunkFailsTheOutput) {
  ASSERT_TRUE(server_.Start(0, 0).ok());
  // A chunk's length field has 16 bits and counts 8 bytes besides the payload, so 65,527 bytes is
  // the largest header that fits. StartSession returns no result here; the failure arrives through
  // the Failed signal.
  server_.StartSession(QByteArray(70000, 'x'), 3200, 128000);
  ASSERT_TRUE(WaitUntil([&] { return !failed_.isEmpty(); }));
  EXPECT_EQ(failed_, QStringList{u"Windows Media output error."_s});
}

}  // namespace
}  // namespace tw
