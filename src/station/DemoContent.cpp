/*
 * Generates sample tracks as arpeggios and writes them as MP3 files with a playlist naming them.
 * Fill drives the work: for each entry of kTracks, WriteTrack collects the notes from AddNote in
 * one buffer and encodes it. TrackPaths follows the order of the same table, so path i belongs to
 * track i. The playlist is both the last thing written and the mark that the folder is already
 * filled.
 */
#include "station/DemoContent.h"

#include <QDir>
#include <QFileInfo>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/audio/Mp3FileWriter.h"
#include "platform/text/LineFile.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

constexpr int kSampleRate = 44100;
constexpr int kChannels = 2;
constexpr int kBitrateKbps = 128;
constexpr double kNoteSeconds = 0.4;
constexpr int kNotesPerTrack = 40;  // 16 s a track: short to make, long enough to hear changes

struct Track {
  const char16_t* file;
  const char16_t* title;
  std::array<double, 4> chord;  // an arpeggio of four notes, Hz
};

constexpr std::array<Track, 3> kTracks{{
    {u"01 Morning.mp3", u"Morning", {261.63, 329.63, 392.00, 523.25}},  // C major
    {u"02 Noon.mp3", u"Noon", {220.00, 261.63, 329.63, 440.00}},        // A minor
    {u"03 Evening.mp3", u"Evening", {196.00, 246.94, 293.66, 392.00}},  // G major
}};

// One plucked note: a sine with its octave, a quick attack and an exponential fade.
void AddNote(std::vector<float>& out, double hz) {
  // 0.4 s at 44100 Hz gives 17640 frames a note.
  const int frames = int(kNoteSeconds * kSampleRate);
  for (int i = 0; i < frames; ++i) {
    const double t = double(i) / kSampleRate;
    // The attack reaches full level after 5 ms (t * 200 = 1), which avoids a click at the start;
    // by the end of the note the fade is down to exp(-1.6), about 0.2.
    const double envelope = std::min(1.0, t * 200.0) * std::exp(-4.0 * t);
    // The two sines add up to at most 1.3, so a sample stays within 0.35 * 1.3 = 0.455 and cannot
    // clip.
    const double v =
        0.35 * envelope *
        (std::sin(2 * std::numbers::pi * hz * t) + 0.3 * std::sin(4 * std::numbers::pi * hz * t));
    // The same sample for left and right, interleaved; this relies on kChannels being 2.
    out.push_back(float(v));
    out.push_back(float(v));
  }
}

Result WriteTrack(const QString& path, const Track& track) {
  std::vector<float> pcm;
  pcm.reserve(size_t(kNotesPerTrack * kNoteSeconds * kSampleRate * kChannels) + 16);
  for (int n = 0; n < kNotesPerTrack; ++n) {
    // Four notes at pitch, then the same four an octave lower. For n = 5 the note is chord[1] at
    // half its frequency: 329.63 Hz becomes 164.815 Hz in the first track.
    AddNote(pcm, track.chord[size_t(n % 4)] * (n % 8 < 4 ? 1.0 : 0.5));
  }
  Mp3FileWriter writer;
  const Mp3FileWriter::Tags tags{
      QString::fromUtf16(track.title), u"Tonwell Demo"_s, u"Demo Station"_s, u"2026"_s, {}};
  Mp3FileWriter::Options options;
  options.quality = 5;  // sample tones need no deeper search, and start-up stays quick
  Result r = writer.Open(path, kSampleRate, kChannels, kBitrateKbps, tags, options);
  if (!r) {
    return r;
  }
  // The length is counted in frames, not floats: 1411200 samples make 705600 frames.
  r = writer.Write(pcm.data(), int(pcm.size() / kChannels));
  if (!r) {
    return r;
  }
  return writer.Close();
}

}  // namespace

QStringList DemoContent::TrackPaths(const QString& folder) {
  QStringList paths;
  for (const Track& track : kTracks) {
    paths.append(folder + u"/demo/"_s + QString::fromUtf16(track.file));
  }
  return paths;
}

Result DemoContent::Fill(const QString& folder) {
  const QString playlist = folder + u"/playlist.txt"_s;
  if (QFileInfo::exists(playlist)) {
    return Result::Ok();
  }
  if (!QDir().mkpath(folder + u"/demo"_s)) {
    return Result::Fail(folder + u"/demo: cannot create the folder"_s);
  }
  const QStringList paths = TrackPaths(folder);
  for (size_t i = 0; i < kTracks.size(); ++i) {
    const Result r = WriteTrack(paths[qsizetype(i)], kTracks[i]);
    if (!r) {
      return r;
    }
  }
  // Written last: if a track fails, no playlist exists and the next call makes the tracks again.
  return LineFile::Write(playlist, paths);
}

}  // namespace tw
