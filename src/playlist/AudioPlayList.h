#pragma once

#include <QString>
#include <QStringList>
#include <mutex>

#include "platform/audio/PlayerList.h"

namespace tw {

class PlaylistTable;

// The player list the broadcast engine reads (a PlayerList): the paths it plays, in table
// order, and the position of the track on air.
//
// Thread contract. The broadcast engine's audio thread calls Count, Path, CurrentIndex and
// SetCurrentIndex at a track change; the main thread calls them too. Every call takes the
// list's mutex for a few instructions and never blocks on anything else. Only PlaylistTable
// changes the paths, always in the same step as the table's rows (main thread), so the two
// never disagree.
class AudioPlayList : public PlayerList {
 public:
  int Count() const override;
  // The path at i; empty when there is no such position.
  QString Path(int i) const override;
  // The position of the track on air. It is a 16-bit unsigned number, as the engine keeps it:
  // at most 65,536 entries can be reached, and a value set outside 0..65535 wraps.
  int CurrentIndex() const override;
  void SetCurrentIndex(int i) override;

  QStringList Paths() const;

 private:
  friend class PlaylistTable;

  void Append(const QString& path);
  void Insert(int i, const QString& path);
  void RemoveAt(int i);
  void RemoveRange(int first, int count);
  void Move(int from, int to);
  void Replace(int i, const QString& path);
  void Assign(QStringList paths);
  void Clear();

  mutable std::mutex mutex_;
  QStringList paths_;
  quint16 current_ = 0;
};

}  // namespace tw
