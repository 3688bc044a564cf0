#pragma once

#include <QString>
#include <atomic>
#include <functional>

#include "platform/Result.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/PlayerList.h"
#include "platform/audio/TrackGain.h"

namespace tw {

// Plays the files of a player list one after another as one gapless stream of frames.
//
// - Start opens the file at the current index (the last row too: it plays the last row) and
//   announces the item; the stream format is fixed from that file.
// - When a file is exhausted below the last row, the index advances, the next file continues
//   within the same Read without a gap, and the item is announced; after the last file the
//   source ends.
// - SetCurrentIndex: an index above the last row is ignored (0 is always taken); while
//   playing, the open file is dropped and the new one opened and announced; while stopped
//   only the index changes.
// - Every later file whose rate or channel count differs is converted to the stream format.
// - A file that cannot be opened, or that ends without giving a single frame, is reported to
//   the failure callback and skipped: the row after it plays (row 0 after the last when the
//   list wraps). Only when every row of the list has failed in a row does the source fail.
//
// Thread contract: Start, Read and Stop are called by the audio engine thread; the item and
// failure callbacks run on that thread (the engine queues them on). SetCurrentIndex,
// SetNextAfterCurrent and SetWrap may be called from any thread and never block (the engine
// thread acts on them at its next Read).
class PlaylistSource {
 public:
  using ItemChanged = std::function<void(int index)>;
  // A row skipped because its file failed: the file's path and why.
  using TrackFailed = std::function<void(const QString& path, const QString& error)>;

  explicit PlaylistSource(PlayerList& list);

  void SetChannels(OutputChannels choice) { channels_ = choice; }
  void SetItemChanged(ItemChanged callback) { itemChanged_ = std::move(callback); }
  void SetTrackFailed(TrackFailed callback) { trackFailed_ = std::move(callback); }
  // Where the open track's loudness normalisation learns its target and loudness (none:
  // no normalisation). Set before Start.
  void SetLoudness(const LoudnessTable* table) { gain_.SetTable(table); }
  // The open track's gain (AppliedDb from any thread).
  const TrackGain& Gain() const { return gain_; }

  Result Start();
  void Stop();
  bool Playing() const { return playing_; }
  AudioFormat Format() const { return format_; }
  // The path of the open file.
  QString CurrentPath() const { return path_; }

  // Writes up to `frames` frames; fewer only when the list has ended (0 afterwards).
  // -1 when every row has failed in a row; Error() and ErrorPath() then tell the last one.
  int Read(float* out, int frames);
  const QString& Error() const { return error_; }
  const QString& ErrorPath() const { return errorPath_; }

  void SetCurrentIndex(int i);
  // The row that follows the open file when it runs out, without a gap: -1 (the start value)
  // for the next row, and the end after the last. The station's repeat and random order choose
  // it at each item change. Any thread; read when the open file is exhausted, and used once.
  void SetNextAfterCurrent(int row) { next_ = row; }
  // Whether a failed last row is followed by row 0 (repeat, random order) or ends the list.
  void SetWrap(bool on) { wrap_ = on; }

 private:
  enum class Opened { kYes, kEnded, kFailed };
  bool OpenCurrent();
  // Opens the row at index, or the first row after it that opens.
  Opened OpenFrom(int index);
  // Reports the failure of the row on air; false once every row has failed in a row.
  bool Failed(const QString& path, const QString& error);

  PlayerList& list_;
  std::atomic<OutputChannels> channels_{OutputChannels::AsFile};
  ItemChanged itemChanged_;
  TrackFailed trackFailed_;
  AudioDecoder decoder_;
  TrackGain gain_;  // the open file's
  AudioFormat format_;
  QString path_;
  QString error_;
  QString errorPath_;
  std::atomic<bool> playing_{false};
  std::atomic<bool> wrap_{false};
  std::atomic<bool> jump_{false};
  std::atomic<int> next_{-1};
  bool ended_ = false;
  int failures_ = 0;          // rows failed since the last file that gave frames
  long long fileFrames_ = 0;  // frames the open file has given
};

}  // namespace tw
