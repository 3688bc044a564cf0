#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <vector>

#include "platform/Result.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/PlayerList.h"
#include "platform/audio/TrackDeck.h"
#include "platform/audio/TrackGain.h"

namespace tw {

// Plays the files of a player list one after another as one stream of frames: gapless, or
// with crossfades.
//
// - Start opens the file at the current index (the last row too: it plays the last row) and
//   announces the item; the stream format is fixed from that file.
// - When a file is exhausted below the last row, the index advances, the next file continues
//   within the same Read without a gap, and the item is announced; after the last file the
//   source ends.
// - With a crossfade of F seconds, the silence below -50 dBFS at either end of each file is
//   left out and the next file starts F seconds before the sound of the current one ends:
//   the current fades out and the next fades in along equal-power curves. The fade is at most
//   half of either track's sound, and a quarter of F when the operator moves the list. The
//   new row becomes the current index, and is announced, once, when its gain passes the old
//   one's: halfway through the fade. The crossfade is read as each file opens; a file opened
//   with it off ends without overlap, byte for byte as without crossfades.
// - SetCurrentIndex: an index above the last row is ignored (0 is always taken); while
//   playing, the open file is dropped (faded out) and the new one opened and announced; while
//   stopped only the index changes.
// - Skip ends the file on air as if it had run out: the row chosen to follow it plays.
// - While the owner chooses the row to follow (SetChoiceAwaited), each announced item waits
//   for that choice: a file that ends, or is skipped, before it came is followed by silence
//   until it comes, at most kChoiceWait; a crossfade then starts only once it is known.
// - Every later file whose rate or channel count differs is converted to the stream format.
// - Each open file has its own loudness gain, so two fading into each other keep theirs.
// - A file that cannot be opened, or that ends without giving a single frame (with crossfades:
//   without a frame of sound), is reported to the failure callback and skipped: the row after
//   it plays (row 0 after the last when the list wraps). Only when every row of the list has
//   failed in a row does the source fail.
//
// Thread contract: Start, Read and Stop are called by the audio engine thread; the item and
// failure callbacks run on that thread (the engine queues them on). SetCurrentIndex,
// SetNextAfterCurrent, SetWrap, SetCrossfade and Skip may be called from any thread and never
// block (the engine thread acts on them at its next Read).
class PlaylistSource {
 public:
  static constexpr int kMaxCrossfadeSeconds = 10;
  // The owner answers on the main thread, a moment after the announcement; only a main thread
  // that stalls longer than this leaves the list to go on as if nothing had been chosen,
  // rather than keep the air silent.
  static constexpr int kChoiceWaitSeconds = 5;

  using ItemChanged = std::function<void(int index)>;
  // A row skipped because its file failed: the file's path and why.
  using TrackFailed = std::function<void(const QString& path, const QString& error)>;

  explicit PlaylistSource(PlayerList& list);

  void SetChannels(OutputChannels choice) { channels_ = choice; }
  void SetItemChanged(ItemChanged callback) { itemChanged_ = std::move(callback); }
  void SetTrackFailed(TrackFailed callback) { trackFailed_ = std::move(callback); }
  // Where each open track's loudness normalisation learns its target and loudness (none:
  // no normalisation). Set before Start.
  void SetLoudness(const LoudnessTable* table);
  // The gain of the announced track (AppliedDb from any thread).
  const TrackGain& Gain() const { return decks_[announcedDeck_].Gain(); }
  // Seconds of crossfade, 0 (the start value) for none; clamped to 0..kMaxCrossfadeSeconds.
  void SetCrossfade(int seconds) { crossfade_ = std::clamp(seconds, 0, kMaxCrossfadeSeconds); }

  Result Start();
  void Stop();
  bool Playing() const { return playing_; }
  AudioFormat Format() const { return format_; }
  // The path of the announced file.
  QString CurrentPath() const { return path_; }

  // Writes up to `frames` frames; fewer only when the list has ended (0 afterwards).
  // -1 when every row has failed in a row; Error() and ErrorPath() then tell the last one.
  int Read(float* out, int frames);
  const QString& Error() const { return error_; }
  const QString& ErrorPath() const { return errorPath_; }

  void SetCurrentIndex(int i);
  // The row that follows the open file when it runs out, without a gap: -1 (the start value)
  // for the next row, and the end after the last. The station's repeat and random order choose
  // it at each item change. Any thread; read when the open file nears its end, and used once.
  void SetNextAfterCurrent(int row) { next_ = row; }
  // Whether each announced item is answered with SetNextAfterCurrent (the station's repeat and
  // random order): the row that follows then waits for the answer (any thread).
  void SetChoiceAwaited(bool on) { choiceAwaited_ = on; }
  // Whether a failed last row is followed by row 0 (repeat, random order) or ends the list.
  void SetWrap(bool on) { wrap_ = on; }
  void Skip() { skip_ = true; }

 private:
  enum class Opened { kYes, kEnded, kFailed };
  // Opens the row at index into deck, or the first row after it that opens. now: the deck
  // goes on air at once, and the list's index follows each row tried.
  Opened OpenFrom(TrackDeck& deck, int index, bool now);
  // Reports the failure of the row on air; false once every row has failed in a row.
  bool Failed(const QString& path, const QString& error);
  // The row to follow the one on air (taking the chosen one); -1 at the list's end.
  int Following();
  // Whether the row to follow is still to be chosen, and may still be waited for.
  bool ChoicePending() const;
  // The deck becomes the current row and is announced.
  void TakeOver(const TrackDeck& deck);
  // Moves to row at once, or with a short fade: 0 when a row plays, 1 at the list's end, -1
  // when every row has failed.
  int SwitchTo(int row);
  // Near the end of the sound on air, opens the row to follow and times the fade.
  int Prepare();
  // Mixes up to frames of the running fade into out; returns how many.
  int MixFade(float* out, int frames);
  void EndFade();
  TrackDeck& OnAir() { return decks_[onAir_]; }
  TrackDeck& Incoming() { return decks_[1 - onAir_]; }

  PlayerList& list_;
  std::atomic<OutputChannels> channels_{OutputChannels::AsFile};
  ItemChanged itemChanged_;
  TrackFailed trackFailed_;
  TrackDeck decks_[2];
  std::atomic<int> onAir_{0};          // the deck on air; the other is the incoming one
  std::atomic<int> announcedDeck_{0};  // the deck of the last announcement
  AudioFormat format_;
  QString path_;
  QString error_;
  QString errorPath_;
  std::atomic<bool> playing_{false};
  std::atomic<bool> wrap_{false};
  std::atomic<bool> jump_{false};
  std::atomic<bool> skip_{false};
  static constexpr int kUnchosen = -2;  // next_ while the owner's answer is awaited
  std::atomic<int> next_{-1};
  std::atomic<bool> choiceAwaited_{false};
  long long choiceWaited_ = 0;  // frames of silence so far while awaiting the choice
  std::atomic<int> crossfade_{0};
  bool ended_ = false;
  bool noFollowing_ = false;  // no row opens after the one on air: it plays to its end
  int failures_ = 0;          // rows failed since the last file that gave frames
  // The transition to the incoming deck: its length and position in frames.
  bool fading_ = false;
  bool announced_ = false;
  long long fadeLength_ = 0;
  long long fadePos_ = 0;
  std::vector<float> incoming_;  // the incoming deck's frames of one fade step
};

}  // namespace tw
