#include "files/SearchWorker.h"

#include <QElapsedTimer>
#include <algorithm>
#include <thread>

#include "files/FileSearch.h"
#include "files/WildcardPattern.h"
#include "platform/system/FileFinder.h"
#include "platform/tags/TagReader.h"

namespace tw {
namespace {

// A batch moves on when it holds this many files or is this old.
constexpr qsizetype kBatchFiles = 100;
constexpr qint64 kBatchMs = 15;
// Chunks the walker may run ahead of the tag reads.
constexpr std::size_t kMaxChunks = 64;
// Tag reads are mostly waiting for the disk and TagLib's parsing: a few threads share them.
constexpr unsigned kMaxTaggers = 4;

}  // namespace

SearchWorker::SearchWorker(QString root, QString pattern, bool recursive,
                           std::shared_ptr<Flags> flags, Deliver deliver,
                           std::function<void()> ended)
    : root_(std::move(root)),
      pattern_(std::move(pattern)),
      recursive_(recursive),
      flags_(std::move(flags)),
      deliver_(std::move(deliver)),
      ended_(std::move(ended)) {}

SearchWorker::~SearchWorker() {
  flags_->cancel = true;
  changed_.notify_all();
  Join();
}

void SearchWorker::Start() {
  const unsigned taggers = std::clamp(std::thread::hardware_concurrency(), 1U, kMaxTaggers);
  taggersRunning_ = static_cast<int>(taggers);
  walker_.Start("tw-search", [this] { Walk(); });
  taggers_.resize(taggers);
  for (WorkerThread& tagger : taggers_) {
    tagger.Start("tw-search-tags", [this] { ReadTags(); });
  }
}

void SearchWorker::Join() {
  walker_.Join();
  for (WorkerThread& tagger : taggers_) {
    tagger.Join();
  }
}

void SearchWorker::Push(Chunk chunk) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return chunks_.size() < kMaxChunks || flags_->cancel.load(); });
  chunk.sequence = pushed_++;
  chunks_.push_back(std::move(chunk));
  lock.unlock();
  changed_.notify_all();
}

void SearchWorker::Walk() {
  const WildcardPattern match(pattern_);
  Chunk chunk;
  QElapsedTimer age;
  age.start();
  const auto flush = [&](bool always) {
    if (!always && chunk.files.size() < kBatchFiles && age.elapsed() < kBatchMs) {
      return;
    }
    if (!chunk.files.isEmpty() || !chunk.status.isEmpty()) {
      Push(std::move(chunk));
    }
    chunk = {};
    age.restart();
  };
  FileFinder::Walk(
      root_, recursive_,
      [&](const QString& folder) {
        chunk.status = folder;
        flush(false);
        return !flags_->cancel.load();
      },
      [&](const QString& folder, const QString& name) {
        if (match.Matches(name)) {
          FoundFile file;
          file.path =
              folder.endsWith(u'/') ? QString(folder + name) : QString(folder + u'/' + name);
          chunk.status = file.path;
          // The tag switch as it stands when the file is found.
          const bool tags = flags_->readTags.load();
          if (!tags) {
            file.title = QStringLiteral("N/A");
          }
          chunk.files.append(std::move(file));
          chunk.needsTag.append(tags);
        }
        flush(false);
        return !flags_->cancel.load();
      });
  flush(true);
  {
    const std::lock_guard lock(mutex_);
    walked_ = true;
  }
  changed_.notify_all();
}

void SearchWorker::ReadTags() {
  for (;;) {
    Chunk chunk;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return !chunks_.empty() || walked_ || flags_->cancel.load(); });
      if (flags_->cancel.load() || chunks_.empty()) {
        break;  // stopped, or the walk is over and every chunk taken
      }
      chunk = std::move(chunks_.front());
      chunks_.pop_front();
    }
    changed_.notify_all();
    for (qsizetype i = 0; i < chunk.files.size() && !flags_->cancel.load(); ++i) {
      if (chunk.needsTag[i]) {
        chunk.files[i].title =
            FileSearch::TitleOf(TagReader::ReadId3v2(chunk.files[i].path, Id3v2Scope::kTitle));
      }
    }
    std::unique_lock lock(mutex_);
    // Batches leave in the order they were found.
    changed_.wait(lock, [&] { return delivered_ == chunk.sequence || flags_->cancel.load(); });
    if (flags_->cancel.load()) {
      break;
    }
    deliver_(std::move(chunk.files), std::move(chunk.status));
    ++delivered_;
    lock.unlock();
    changed_.notify_all();
  }
  bool last = false;
  {
    const std::lock_guard lock(mutex_);
    last = --taggersRunning_ == 0;
  }
  // The walker may still be waiting for room after a stop; it sees the flag and ends.
  changed_.notify_all();
  if (last) {
    ended_();
  }
}

}  // namespace tw
