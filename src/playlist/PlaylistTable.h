#pragma once

#include <QAbstractTableModel>
#include <QList>

#include "playlist/AudioPlayList.h"
#include "playlist/PlaylistEntry.h"

namespace tw {

// The playlist table (the rows the operator sees) and the player list, held together: every
// edit here changes both at the same position in one step, so row i always holds the path at
// position i of the player list and both have the same length. Editing never renumbers the
// player's current index.
//
// It is also the item model the page's table view shows (five columns, "Заголовок" .. "Битрейт"),
// and it keeps the rows' selection, which moves with the rows as a list view's does.
// Main thread only, except the player list's reading methods (see AudioPlayList).
class PlaylistTable : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { kTitle = 0, kPath, kRating, kDuration, kBitrate, kColumnCount };
  // The default widths of the five columns.
  static constexpr int kDefaultWidth[kColumnCount] = {250, 380, 30, 60, 60};
  // Item data role giving the row's icon as an int (PlaylistEntry::Icon).
  static constexpr int kIconRole = Qt::UserRole + 1;

  explicit PlaylistTable(QObject* parent = nullptr);

  int Count() const { return static_cast<int>(rows_.size()); }
  const PlaylistEntry& Row(int i) const { return rows_.at(i); }
  const QList<PlaylistEntry>& Rows() const { return rows_; }
  static QString Field(const PlaylistEntry& entry, int column);

  AudioPlayList& Player() { return player_; }
  const AudioPlayList& Player() const { return player_; }

  // Edits of both lists. Positions must exist (Insert: 0..Count()).
  void Append(const PlaylistEntry& entry);
  // Rows after the last, in one insertion.
  void AppendRows(QList<PlaylistEntry> rows);
  void Insert(int i, const PlaylistEntry& entry);
  void RemoveAt(int i);
  // The row at from goes to position to (counted in the list without it), with its
  // selection, in one move of the model.
  void Move(int from, int to);
  // The rows at the given positions (ascending, each once) go in one step: one removal when
  // they are adjacent, else one reset that keeps the other rows' selection.
  void RemoveRows(const QList<int>& rows);
  void Clear();
  // The row at i anew; a new Path goes to the player list too.
  void Update(int i, const PlaylistEntry& entry);
  // As Update, for a pass over many rows: the view is told once, by RowsRefilled over the
  // range, not row by row. The path stays.
  void Refill(int i, const PlaylistEntry& entry);
  void RowsRefilled(int first, int last);
  // All rows anew (a new order): both lists replaced at once, the selection cleared.
  void Assign(QList<PlaylistEntry> rows);
  void SetIcon(int i, PlaylistEntry::Icon icon);

  // Selection: several rows may be selected; the selected row is the lowest, -1 for none.
  QList<int> SelectedRows() const;
  int SelectedRow() const;
  void Select(int i, bool on = true);
  void SelectOnly(int i);
  void ClearSelection();
  void SetSelection(const QList<int>& rows);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 signals:
  void SelectionChanged();

 private:
  QList<PlaylistEntry> rows_;
  QList<bool> selected_;
  AudioPlayList player_;
};

}  // namespace tw
