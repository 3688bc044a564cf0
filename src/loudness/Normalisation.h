#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <optional>

#include "loudness/LoudnessCache.h"
#include "platform/audio/LoudnessWorker.h"
#include "platform/audio/TrackLoudness.h"
#include "settings/StationSettings.h"

namespace tw {

class LoudnessTable;
class PlayerList;

// The loudness normalisation of the broadcast, the station's side of it: the target from the
// settings ([Sound] Normalize, TargetLufs) into the engine's table, and each track's loudness
// found for it before it plays. A track is looked up the first time it is added to the
// playlist or comes on air: from loudness.dat when the file is unchanged, else measured in
// the background (its ReplayGain tags when it has them); what is found goes into the table
// the engine reads and into the cache, which is saved a few seconds after a measure and at
// exit. A track that comes on air unmeasured is measured ahead of every other.
//
// Main thread only.
class Normalisation : public QObject {
  Q_OBJECT
 public:
  // How long after a measure the cache is written, so a playlist measured file after file is
  // not written at every file.
  static constexpr int kSaveDelayMs = 5000;
  // How long after a change of the playlist its new tracks are looked up: a folder added file
  // by file is looked up once.
  static constexpr int kListDelayMs = 1000;

  Normalisation(StationSettings::SoundSection& sound, LoudnessTable& table, QString cacheFile,
                QObject* parent = nullptr);
  ~Normalisation() override;

  // Start-up: the cache file is read.
  void Load();
  // Exit (and the delayed save): the cache file is written when it changed.
  void Save();

  // The playlist whose tracks are looked up as they are added (it must outlive this).
  void Follow(const PlayerList* list) { list_ = list; }
  // The followed playlist changed: its new tracks are looked up a moment later, in one pass.
  void ListChanged();
  // A track came on air: it and the row after it are looked up first (a file changed since
  // its measure is measured again).
  void OnAir(const QString& path);

  // A track added to the playlist (urgent: on air or next, measured first). Nothing is
  // looked up while normalisation is off; turning it on looks up the whole playlist.
  void Want(const QString& path, bool urgent = false);
  // Every track of the list not looked up yet.
  void WantAll(const PlayerList& list);
  // The loudness of the file as the table knows it (measured, tagged or cached).
  std::optional<TrackLoudness> Known(const QString& path) const;

  // The information page's line for the track on air: its loudness and peak as known, and
  // the gain the engine applies to it now.
  QString Describe(const QString& path, double gainDb) const;

  // Files decoded and measured, and files whose tags gave their loudness, in this run.
  int Scanned() const { return scanned_; }
  int Tagged() const { return tagged_; }

 signals:
  // A file's loudness became known (the information page shows the track on air).
  void Learned(const QString& path);

 private:
  void ApplyTarget();
  void Measured(const QString& path, FileStamp stamp, TrackLoudness loudness, bool fromTags);

  StationSettings::SoundSection& sound_;
  int watches_[2] = {};  // the observers of the two settings
  LoudnessTable& table_;
  LoudnessCache cache_;
  LoudnessWorker worker_;
  QTimer saveTimer_;
  QTimer listTimer_;
  const PlayerList* list_ = nullptr;
  // Files already looked up in this run (bounded by the playlists it saw).
  QSet<QString> looked_;
  int scanned_ = 0;
  int tagged_ = 0;
};

}  // namespace tw
