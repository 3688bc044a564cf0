#pragma once

#include <QHash>
#include <QString>
#include <optional>

#include "platform/Result.h"
#include "platform/audio/TrackLoudness.h"
#include "platform/system/FileStamp.h"

namespace tw {

// The measured loudness of files, kept in loudness.dat of the station folder so a track is
// measured once, not at every start. One line a file: size, modification time (ms since the
// epoch), loudness (LUFS), peak (dB) and the path (UTF-8, last, so a tab in it stays), split by
// tabs. The file is read defensively (a damaged line is skipped, the read stops at kMaxBytes)
// and replaced atomically. The cache is bounded: past kMaxEntries the files least recently
// asked for are forgotten.
//
// Main thread only (plain state).
class LoudnessCache {
 public:
  static constexpr int kMaxEntries = 20000;
  // 20000 lines of a long path each, with room to spare.
  static constexpr qint64 kMaxBytes = 16LL * 1024 * 1024;

  explicit LoudnessCache(QString filePath) : filePath_(std::move(filePath)) {}

  // Takes the file's entries (none when it is missing); false only when it exists and
  // cannot be read.
  bool Load();
  // Writes the entries when they changed since the last Load or Save.
  Result Save();

  // The loudness of the file as it was measured, when the stamp is still the file's.
  std::optional<TrackLoudness> Find(const QString& path, FileStamp stamp);
  void Put(const QString& path, FileStamp stamp, TrackLoudness loudness);
  int Count() const { return int(entries_.size()); }
  bool Changed() const { return changed_; }

 private:
  struct Entry {
    FileStamp stamp;
    TrackLoudness loudness;
    qint64 used = 0;  // the order of the last look-up or measure
  };
  void Trim();

  QString filePath_;
  QHash<QString, Entry> entries_;
  qint64 clock_ = 0;
  bool changed_ = false;
};

}  // namespace tw
