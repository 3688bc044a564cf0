/*
 * Settles where each track's loudness comes from: a cache entry whose stamp still fits, or the
 * background worker. Delayed playlist passes and urgent on-air requests both end in Want. A hit
 * goes straight into the table; a miss is queued and comes back later through Measured, which
 * fills the table and cache and schedules a save. The destructor writes nothing, so Save has to be
 * called before the object goes.
 */
#include "loudness/Normalisation.h"

#include <QLoggingCategory>

#include "platform/audio/LoudnessTable.h"
#include "platform/audio/PlayerList.h"

Q_LOGGING_CATEGORY(lcLoudness, "tw.loudness")

namespace tw {

namespace {

// The looked-up set forgets all at this size: a station that saw this many files in a run
// only looks some up again.
constexpr int kMaxLooked = 200000;

}  // namespace

Normalisation::Normalisation(StationSettings::SoundSection& sound, LoudnessTable& table,
                             QString cacheFile, QObject* parent)
    : QObject(parent), sound_(sound), table_(table), cache_(std::move(cacheFile)) {
  watches_[0] = sound_.Normalize.Observe([this](bool) { ApplyTarget(); });
  watches_[1] = sound_.TargetLufs.Observe([this](int) { ApplyTarget(); });
  // list_ is still null here, so this only sets the target and starts no look-up pass.
  ApplyTarget();
  saveTimer_.setSingleShot(true);
  saveTimer_.setInterval(kSaveDelayMs);
  connect(&saveTimer_, &QTimer::timeout, this, &Normalisation::Save);
  listTimer_.setSingleShot(true);
  listTimer_.setInterval(kListDelayMs);
  connect(&listTimer_, &QTimer::timeout, this, [this] {
    if (list_) {
      WantAll(*list_);
    }
  });
  connect(&worker_, &LoudnessWorker::Measured, this, &Normalisation::Measured);
  connect(&worker_, &LoudnessWorker::Failed, this, [](const QString& path, const QString& error) {
    // The engine reports a file that does not play; here it only stays unmeasured.
    qCInfo(lcLoudness) << "not measured:" << path << error;
  });
}

Normalisation::~Normalisation() {
  // The observers capture this, and sound_ is only a reference, so they must be taken off before
  // the object goes.
  sound_.Normalize.Unobserve(watches_[0]);
  sound_.TargetLufs.Unobserve(watches_[1]);
}

void Normalisation::ApplyTarget() {
  const bool on = sound_.Normalize.Get();
  table_.SetTarget(on ? std::optional<double>(sound_.TargetLufs.Get()) : std::nullopt);
  if (on) {
    ListChanged();
  }
}

void Normalisation::ListChanged() {
  if (sound_.Normalize.Get() && list_) {
    // Starting a running timer restarts it: files added less than a second apart keep moving the
    // pass until the additions pause.
    listTimer_.start();
  }
}

void Normalisation::OnAir(const QString& path) {
  if (list_) {
    // Queued at the head after it, so the track on air is measured first.
    const int index = list_->CurrentIndex();
    if (index >= 0 && index + 1 < list_->Count()) {
      Want(list_->Path(index + 1), true);
    }
  }
  Want(path, true);
}

void Normalisation::Load() {
  if (!cache_.Load()) {
    qCWarning(lcLoudness) << "cannot read the loudness cache";
  }
}

void Normalisation::Save() {
  saveTimer_.stop();
  if (Result r = cache_.Save(); !r) {
    qCWarning(lcLoudness) << r.error();
  }
}

void Normalisation::Want(const QString& path, bool urgent) {
  if (path.isEmpty() || !sound_.Normalize.Get()) {
    return;
  }
  // An urgent request goes on even for a path already looked up, so a file changed on disk since
  // then gets its stamp checked again.
  if (looked_.contains(path) && !urgent) {
    return;
  }
  if (looked_.size() >= kMaxLooked) {
    looked_.clear();
  }
  looked_.insert(path);
  const auto stamp = FileStamp::Of(path);
  // The path stays in looked_, so until that set is cleared only an urgent request tries this file
  // again.
  if (!stamp) {
    return;
  }
  if (const auto known = cache_.Find(path, *stamp)) {
    table_.Put(path, *known);
    return;
  }
  // Changed since it was measured, or never measured: what the table holds is not its measure.
  table_.Remove(path);
  worker_.Queue(path, urgent);
}

void Normalisation::WantAll(const PlayerList& list) {
  for (int i = 0, n = list.Count(); i < n; ++i) {
    Want(list.Path(i));
  }
}

std::optional<TrackLoudness> Normalisation::Known(const QString& path) const {
  return table_.Find(path);
}

QString Normalisation::Describe(const QString& path, double gainDb) const {
  if (path.isEmpty()) {
    return QStringLiteral("нет трека в эфире");
  }
  const auto known = Known(path);
  QString text = known ? QStringLiteral("%1 LUFS, пик %2 dBTP")
                             .arg(known->lufs, 0, 'f', 1)
                             .arg(known->peakDb, 0, 'f', 1)
                       : QStringLiteral("не измерена");
  if (!sound_.Normalize.Get()) {
    return text + QStringLiteral("; выравнивание выключено");
  }
  // A negative gain brings its own minus sign: 2.5 is shown as +2.5, -3 as -3.0.
  return text + QStringLiteral("; усиление %1%2 дБ")
                    .arg(gainDb > 0 ? QStringLiteral("+") : QString())
                    .arg(gainDb, 0, 'f', 1);
}

void Normalisation::Measured(const QString& path, FileStamp stamp, TrackLoudness loudness,
                             bool fromTags) {
  ++(fromTags ? tagged_ : scanned_);
  // A negative size keeps the measure out of the cache; the table still gets it for this run.
  if (stamp.size >= 0) {
    cache_.Put(path, stamp, loudness);
  }
  table_.Put(path, loudness);
  // A running timer is left alone, so a long row of measures is saved about every five seconds
  // instead of only after the last one.
  if (!saveTimer_.isActive()) {
    saveTimer_.start();
  }
  emit Learned(path);
}

}  // namespace tw
