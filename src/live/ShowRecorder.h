#pragma once

#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/audio/Mp3StreamSink.h"
#include "platform/system/WorkerThread.h"

namespace tw {

// Records what goes on air: the MP3 encoding of the mix, frame by frame, to files named by
// the date and time they begin (yyyy-MM-dd_HH-mm-ss.mp3) in a folder. A recording is either
// one file from Begin to End (a live show) or the whole air cut into a file each clock hour.
// Every write is flushed, so a crash loses at most the last moments. The end of the encoder's
// stream (the radio stopped) ends the file too; the next frames begin a new one.
//
// Thread contract: Begin and End on the main thread; the sink calls on the MP3 encoder's
// thread (they only queue, never touching a file); a writer thread of its own does the
// writing. A queue that fills (a disk that stalls) drops frames and counts them.
class ShowRecorder : public Mp3StreamSink {
 public:
  enum class Split { None, Hourly };
  // Frames waiting for the writer: a minute of 128 kbit/s MP3 in calls of ~26 ms.
  static constexpr std::size_t kMaxQueued = 2400;

  ShowRecorder();
  ~ShowRecorder() override;
  ShowRecorder(const ShowRecorder&) = delete;
  ShowRecorder& operator=(const ShowRecorder&) = delete;

  // Starts a recording into folder (made when missing); a running one ends first.
  void Begin(const QString& folder, Split split);
  void End();
  bool Recording() const { return recording_.load(std::memory_order_relaxed); }
  // The file written now or last ("" before the first).
  QString CurrentFile() const;
  // A write that failed, for the report (once per file).
  QString TakeError();
  long long DroppedFrames() const { return dropped_.load(std::memory_order_relaxed); }

  bool Wanted() const override { return Recording(); }
  void StartStream(const Mp3StreamFormat& format) override;
  void Frames(const QByteArray& frames) override;
  void TrackTitle(const QString& title) override;
  void EndStream() override;

 private:
  struct Item {
    enum class Kind { Frames, Open, Close, Cut } kind;
    QByteArray bytes;
    QString folder;
    Split split = Split::None;
  };
  void Push(Item item);
  void Write();

  std::atomic<bool> recording_{false};
  std::atomic<long long> dropped_{0};
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Item> queue_;
  bool stop_ = false;
  QString currentFile_;
  QString error_;
  WorkerThread thread_;
};

}  // namespace tw
