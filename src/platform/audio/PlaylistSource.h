#pragma once

#include <QString>
#include <atomic>
#include <functional>

#include "platform/Result.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/PlayerList.h"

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
//
// Thread contract: Start, Read and Stop are called by the audio engine thread; the item
// callback runs on that thread (the engine queues it on). SetCurrentIndex may be called from
// any thread and never blocks (the engine thread acts on it at its next Read).
class PlaylistSource {
 public:
  using ItemChanged = std::function<void(int index)>;

  explicit PlaylistSource(PlayerList& list);

  void SetChannels(OutputChannels choice) { channels_ = choice; }
  void SetItemChanged(ItemChanged callback) { itemChanged_ = std::move(callback); }

  Result Start();
  void Stop();
  bool Playing() const { return playing_; }
  AudioFormat Format() const { return format_; }
  // The path of the open file.
  QString CurrentPath() const { return path_; }

  // Writes up to `frames` frames; fewer only when the list has ended (0 afterwards).
  // -1 when a file cannot be opened; Error() then tells why.
  int Read(float* out, int frames);
  const QString& Error() const { return error_; }

  void SetCurrentIndex(int i);
  // The row that follows the open file when it runs out, without a gap: -1 (the start value)
  // for the next row, and the end after the last. The station's repeat and random order choose
  // it at each item change. Any thread; read when the open file is exhausted, and used once.
  void SetNextAfterCurrent(int row) { next_ = row; }

 private:
  bool OpenCurrent();

  PlayerList& list_;
  std::atomic<OutputChannels> channels_{OutputChannels::AsFile};
  ItemChanged itemChanged_;
  AudioDecoder decoder_;
  AudioFormat format_;
  QString path_;
  QString error_;
  std::atomic<bool> playing_{false};
  std::atomic<bool> jump_{false};
  std::atomic<int> next_{-1};
  bool ended_ = false;
};

}  // namespace tw
