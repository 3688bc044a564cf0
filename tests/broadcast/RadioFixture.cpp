/*
 * Builds the sine-tone files that the broadcast tests play and runs a started station around each
 * test. The constructor routes the broadcast's signals into Record, and tests then add rows, wait
 * for an event by its text and read the recorded lists. The tone files are made by ffmpeg on first
 * use and shared by later tests in the same process.
 */
#include "broadcast/RadioFixture.h"

#include <QFile>
#include <QProcess>

#include "broadcast/Broadcast.h"
#include "broadcast/RadioControl.h"
#include "platform/audio/NullCapture.h"

using namespace Qt::StringLiterals;

namespace tw::test {
namespace {

// No output format is passed, so ffmpeg takes it from the extension of name: "a.mp3" gives MP3,
// "plain.wav" gives WAV. Each tag is a whole "key=value" string.
QString MakeTone(const QString& dir, const QString& name, int hz, const QStringList& tags,
                 int seconds = 1) {
  const QString path = dir + u'/' + name;
  QStringList args = {
      u"-v"_s,  u"error"_s,
      u"-f"_s,  u"lavfi"_s,
      u"-i"_s,  u"sine=frequency=%1:duration=%2:sample_rate=44100"_s.arg(hz).arg(seconds),
      u"-ac"_s, u"2"_s};
  for (const QString& tag : tags) {
    args << u"-metadata"_s << tag;
  }
  // -y overwrites an existing file without asking.
  args << u"-y"_s << path;
  QProcess p;
  p.start(u"ffmpeg"_s, args);
  p.waitForFinished(60000);
  return path;
}

}  // namespace

const RadioTracks& SharedTracks() {
  // Declared before tracks, so the folder exists when the lambda fills it and lasts until the
  // program ends.
  static QTemporaryDir dir;
  static const RadioTracks tracks = [] {
    RadioTracks t;
    t.dir = dir.path();
    t.a = MakeTone(t.dir, u"a.mp3"_s, 440, {u"artist=Artist A"_s, u"title=Title A"_s});
    t.b = MakeTone(t.dir, u"b.mp3"_s, 660, {u"artist=Artist B"_s, u"title=Title B"_s});
    t.plain = MakeTone(t.dir, u"plain.wav"_s, 880, {});
    t.broken = t.dir + u"/broken.mp3"_s;
    WriteBytes(t.broken, "not audio at all");
    return t;
  }();
  return tracks;
}

const QString& LongTrack() {
  // Calling SharedTracks() here also creates the folder and the short tracks if no test has yet.
  static const QString path = MakeTone(SharedTracks().dir, u"long.mp3"_s, 330,
                                       {u"artist=Artist A"_s, u"title=Title A"_s}, 60);
  return path;
}

RadioFixture::RadioFixture() {
  clock_.start();
  StationOptions options;
  options.folder = dir_.path();
  options.keyFolder = dir_.path() + u"/keys"_s;
  options.chatPort = 0;
  options.servicePort = 0;
  station_ = std::make_unique<Station>(options, prompt_);
  station_->Start();
  station_->Settings().Radio.Port.Set(QString::number(test::FreePort()));
  // The station's own monitor would join its stream as one more listener; tests of the
  // monitor switch it on themselves.
  station_->Settings().Radio.PlayOnStart.Set(false);
  RadioControl& radio = station_->Radio();
  radio.Stream().SetCaptureFactory(
      [](const BroadcastSettings&) { return std::make_unique<NullCapture>(); });
  QObject::connect(&radio.Stream(), &Broadcast::PlayItemChanged,
                   [this](int i) { Record(u"item %1"_s.arg(i)); });
  // Progress is only counted, so the marks don't crowd events_, and Record can stamp each event
  // with the count so far.
  QObject::connect(&radio.Stream(), &Broadcast::Progress, [this] { ++progressMarks_; });
  QObject::connect(&radio.Stream(), &Broadcast::Done, [this] { Record(u"done"_s); });
  QObject::connect(&radio.Stream(), &Broadcast::ThreadError,
                   [this](const QString& m) { Record(u"error "_s + m); });
  QObject::connect(&radio.Stream(), &Broadcast::TrackFailed,
                   [this](const QString& path) { Record(u"skipped "_s + path.section(u'/', -1)); });
  radio.Shown.Status.Observe([this](const QString& s) { statuses_ << s; });
}

// The lists that the signal handlers write to are declared after station_ and so are destroyed
// before it. Closing here lets late events land in live lists.
RadioFixture::~RadioFixture() {
  station_->Close();
  station_->Destroy();
}

// The three lists grow together, so one index describes the same event in all of them.
void RadioFixture::Record(const QString& event) {
  events_ << event;
  eventTimes_ << clock_.elapsed();
  eventSeconds_ << progressMarks_;
}

void RadioFixture::AddRows(const QStringList& paths) {
  for (const QString& p : paths) {
    station_->Playlist().AddFile(p);
  }
}

// Looks through the whole history, so an event that already came succeeds at once. Use Count to
// tell a repeat from the first.
bool RadioFixture::WaitFor(const QString& event, int ms) {
  return WaitUntil([&] { return events_.contains(event); }, ms);
}

QStringList RadioFixture::ReportLines() const {
  QStringList out;
  for (const QString& line : station_->Report().Lines()) {
    out << line.mid(line.indexOf(u"] "_s) + 2);
  }
  return out;
}

}  // namespace tw::test
