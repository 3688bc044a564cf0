#include "loudness/LoudnessCache.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/text/AtomicFile.h"

namespace tw {

namespace {

constexpr int kFields = 5;

bool Plausible(const TrackLoudness& l) {
  return std::isfinite(l.lufs) && std::isfinite(l.peakDb) && l.lufs >= -200 && l.lufs <= 50 &&
         l.peakDb >= -300 && l.peakDb <= 100;
}

}  // namespace

bool LoudnessCache::Load() {
  entries_.clear();
  changed_ = false;
  QFile file(filePath_);
  if (!file.exists()) {
    return true;
  }
  if (!file.open(QIODevice::ReadOnly)) {
    return false;
  }
  const QByteArray bytes = file.read(kMaxBytes);
  // Oldest first in the file: a later line is a later use.
  for (QByteArray line : bytes.split('\n')) {
    if (line.endsWith('\r')) {
      line.chop(1);  // a file an editor saved with CR LF
    }
    const QList<QByteArray> f = line.split('\t');
    if (f.size() < kFields) {
      continue;
    }
    bool ok[4] = {};
    Entry e;
    e.stamp.size = f[0].toLongLong(&ok[0]);
    e.stamp.modifiedMs = f[1].toLongLong(&ok[1]);
    e.loudness.lufs = f[2].toDouble(&ok[2]);
    e.loudness.peakDb = f[3].toDouble(&ok[3]);
    // The path is the rest of the line, tabs and all.
    const QString path =
        QString::fromUtf8(line.mid(f[0].size() + f[1].size() + f[2].size() + f[3].size() + 4));
    if (!(ok[0] && ok[1] && ok[2] && ok[3]) || e.stamp.size < 0 || path.isEmpty() ||
        !Plausible(e.loudness)) {
      continue;
    }
    e.used = ++clock_;
    entries_.insert(path, e);
  }
  Trim();
  changed_ = false;
  return true;
}

Result LoudnessCache::Save() {
  if (!changed_) {
    return Result::Ok();
  }
  std::vector<std::pair<qint64, QHash<QString, Entry>::const_iterator>> order;
  order.reserve(size_t(entries_.size()));
  for (auto it = entries_.cbegin(); it != entries_.cend(); ++it) {
    order.emplace_back(it->used, it);
  }
  std::sort(order.begin(), order.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  QByteArray out;
  for (const auto& [used, it] : order) {
    const Entry& e = *it;
    out += QByteArray::number(e.stamp.size) + '\t' + QByteArray::number(e.stamp.modifiedMs) + '\t' +
           QByteArray::number(e.loudness.lufs, 'f', 2) + '\t' +
           QByteArray::number(e.loudness.peakDb, 'f', 2) + '\t' + it.key().toUtf8() + '\n';
  }
  Result r = AtomicFile::Write(filePath_, out);
  if (r) {
    changed_ = false;
  }
  return r;
}

std::optional<TrackLoudness> LoudnessCache::Find(const QString& path, FileStamp stamp) {
  const auto it = entries_.find(path);
  if (it == entries_.end() || it->stamp != stamp) {
    return std::nullopt;
  }
  it->used = ++clock_;
  return it->loudness;
}

void LoudnessCache::Put(const QString& path, FileStamp stamp, TrackLoudness loudness) {
  // A line break in a path would split its line; such a file is measured at every start.
  if (path.isEmpty() || path.contains(u'\n') || path.contains(u'\r') || !Plausible(loudness)) {
    return;
  }
  entries_.insert(path, {stamp, loudness, ++clock_});
  changed_ = true;
  Trim();
}

void LoudnessCache::Trim() {
  if (entries_.size() <= kMaxEntries) {
    return;
  }
  // A tenth below the bound at once, so the cost of a trim comes rarely.
  std::vector<qint64> used;
  used.reserve(size_t(entries_.size()));
  for (const Entry& e : std::as_const(entries_)) {
    used.push_back(e.used);
  }
  const size_t drop = size_t(entries_.size()) - size_t(kMaxEntries) * 9 / 10;
  std::nth_element(used.begin(), used.begin() + long(drop - 1), used.end());
  const qint64 cut = used[drop - 1];
  entries_.removeIf([cut](const auto& it) { return it.value().used <= cut; });
  changed_ = true;
}

}  // namespace tw
