/*
 * Turns calls from other threads into one ordered queue that a single writer thread works through.
 * Begin, End and EndStream queue markers among the frames, so each takes effect exactly where it
 * falls in the sound. The open file belongs to the writer alone; the mutex guards the queue, the
 * stop flag, the current path and the last error.
 */
#include "live/ShowRecorder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <memory>

using namespace Qt::StringLiterals;

namespace tw {

ShowRecorder::ShowRecorder() {
  thread_.Start("tw-recorder", [this] { Write(); });
}

ShowRecorder::~ShowRecorder() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  // The writer empties the queue before it ends, so the last frames reach the disk.
  wake_.notify_all();
  thread_.Join();
}

void ShowRecorder::Push(Item item) {
  {
    std::lock_guard lock(mutex_);
    // Only frames may be dropped; a lost Close would leave the recording running.
    if (item.kind == Item::Kind::Frames && queue_.size() >= kMaxQueued) {
      dropped_.fetch_add(1, std::memory_order_relaxed);
      return;
    }
    queue_.push_back(std::move(item));
  }
  wake_.notify_all();
}

void ShowRecorder::Begin(const QString& folder, Split split) {
  Item open{Item::Kind::Open, {}, folder, split};
  // Queued before the flag goes up, so the frames it lets in find their folder set.
  Push(std::move(open));
  recording_.store(true, std::memory_order_relaxed);
}

void ShowRecorder::End() {
  // A frame already past the check may still land behind the Close; the writer discards it, as the
  // folder is empty by then.
  recording_.store(false, std::memory_order_relaxed);
  Push({Item::Kind::Close, {}, {}, Split::None});
}

QString ShowRecorder::CurrentFile() const {
  std::lock_guard lock(mutex_);
  return currentFile_;
}

QString ShowRecorder::TakeError() {
  std::lock_guard lock(mutex_);
  return std::exchange(error_, QString());
}

void ShowRecorder::StartStream(const Mp3StreamFormat&) {}
void ShowRecorder::TrackTitle(const QString&) {}
void ShowRecorder::EndStream() {
  Push({Item::Kind::Cut, {}, {}, Split::None});
}

void ShowRecorder::Frames(const QByteArray& frames) {
  if (Recording()) {
    Push({Item::Kind::Frames, frames, {}, Split::None});
  }
}

void ShowRecorder::Write() {
  std::unique_ptr<QFile> file;
  QString folder;
  Split split = Split::None;
  int hour = -1;
  bool failed = false;
  const auto close = [&file] { file.reset(); };
  while (true) {
    Item item;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (queue_.empty()) {
        break;  // stopped, and everything queued is written
      }
      item = std::move(queue_.front());
      queue_.pop_front();
    }
    if (item.kind == Item::Kind::Open) {
      close();
      folder = item.folder;
      split = item.split;
      failed = false;
      continue;
    }
    if (item.kind == Item::Kind::Close || item.kind == Item::Kind::Cut) {
      close();
      // A Cut keeps the folder, so later frames open a new file there.
      if (item.kind == Item::Kind::Close) {
        folder.clear();
      }
      continue;
    }
    if (folder.isEmpty() || failed) {
      continue;
    }
    const QDateTime now = QDateTime::currentDateTime();
    // A file begun at 10:20 closes at the first frame from 11:00 on, and that frame opens the
    // next.
    if (file && split == Split::Hourly && now.time().hour() != hour) {
      close();  // a file each clock hour
    }
    if (!file) {
      QDir().mkpath(folder);
      const QString path =
          QDir(folder).filePath(now.toString(u"yyyy-MM-dd_HH-mm-ss"_s) + u".mp3"_s);
      file = std::make_unique<QFile>(path);
      hour = now.time().hour();
      // Two files begun within one second share a name; appending keeps the first one's sound.
      if (!file->open(QIODevice::WriteOnly | QIODevice::Append)) {
        std::lock_guard lock(mutex_);
        error_ = u"Cannot write %1: %2"_s.arg(path, file->errorString());
        failed = true;
        file.reset();
        continue;
      }
      std::lock_guard lock(mutex_);
      currentFile_ = path;
    }
    if (file->write(item.bytes) != item.bytes.size() || !file->flush()) {
      std::lock_guard lock(mutex_);
      error_ = u"Cannot write %1: %2"_s.arg(file->fileName(), file->errorString());
      // Frames are now discarded until the next Open, so a full disk gives one error, not one per
      // frame.
      failed = true;
      file.reset();
    }
  }
}

}  // namespace tw
