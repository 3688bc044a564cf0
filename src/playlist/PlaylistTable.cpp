/*
 * Holds the playlist rows, a selection flag per row and the player's paths as parallel lists, and
 * shows them to a Qt table view. Each edit that changes the number or order of rows alters all
 * three lists between the model's begin and end calls, so the view never keeps a stale row count.
 * SelectionChanged goes out after those calls, when listeners can already read the finished table.
 * Display, icon and tooltip requests are answered from the rows by data().
 */
#include "playlist/PlaylistTable.h"

#include <algorithm>

namespace tw {

using namespace Qt::StringLiterals;

PlaylistTable::PlaylistTable(QObject* parent) : QAbstractTableModel(parent) {}

QString PlaylistTable::Field(const PlaylistEntry& entry, int column) {
  switch (column) {
    case kTitle:
      return entry.Title;
    case kPath:
      return entry.Path;
    case kRating:
      return entry.Rating;
    case kDuration:
      return entry.Duration;
    case kBitrate:
      return entry.Bitrate;
    default:
      return {};
  }
}

void PlaylistTable::Append(const PlaylistEntry& entry) {
  Insert(Count(), entry);
}

void PlaylistTable::AppendRows(QList<PlaylistEntry> rows) {
  if (rows.isEmpty()) {
    return;
  }
  const int first = Count();
  // The last position is inclusive: three rows added to ten are announced as 10 to 12.
  beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
  for (PlaylistEntry& entry : rows) {
    // The path must be handed over before the next line moves the entry and empties it.
    player_.Append(entry.Path);
    rows_.append(std::move(entry));
  }
  selected_.resize(rows_.size(), false);
  endInsertRows();
}

void PlaylistTable::Insert(int i, const PlaylistEntry& entry) {
  beginInsertRows({}, i, i);
  rows_.insert(i, entry);
  selected_.insert(i, false);
  player_.Insert(i, entry.Path);
  endInsertRows();
}

// The flag is read first because it goes with the row. Removing an unselected row emits no
// SelectionChanged, even when selected rows below it shift up by one.
void PlaylistTable::RemoveAt(int i) {
  const bool wasSelected = selected_.at(i);
  beginRemoveRows({}, i, i);
  player_.RemoveAt(i);
  rows_.removeAt(i);
  selected_.removeAt(i);
  endRemoveRows();
  if (wasSelected) {
    emit SelectionChanged();
  }
}

void PlaylistTable::Move(int from, int to) {
  if (from == to) {
    return;
  }
  // The model counts the destination in the list as it is before the move.
  beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
  // These lists take the final position, unlike the model: moving 1 to 3 in A B C D gives A C D B,
  // with 3 here but 4 announced above.
  rows_.move(from, to);
  selected_.move(from, to);
  player_.Move(from, to);
  endMoveRows();
}

void PlaylistTable::RemoveRows(const QList<int>& rows) {
  if (rows.isEmpty()) {
    return;
  }
  const int first = rows.first();
  const int last = rows.last();
  bool wasSelected = false;
  for (int i : rows) {
    wasSelected = wasSelected || selected_.at(i);
  }
  // In ascending positions without repeats, the span equals the count only when there is no gap:
  // 4, 5, 6 span 3 and count 3, while 4, 6 span 3 but count 2.
  if (last - first + 1 == rows.size()) {
    beginRemoveRows({}, first, last);
    player_.RemoveRange(first, last - first + 1);
    rows_.remove(first, last - first + 1);
    selected_.remove(first, last - first + 1);
    endRemoveRows();
  } else {
    QList<PlaylistEntry> keptRows;
    QList<bool> keptSelection;
    QStringList keptPaths;
    keptRows.reserve(Count() - rows.size());
    keptSelection.reserve(Count() - rows.size());
    keptPaths.reserve(Count() - rows.size());
    // Walks the removed positions in step with i, so it depends on their ascending order; an
    // out-of-order position would never match and its row would stay.
    auto gone = rows.cbegin();
    for (int i = 0; i < Count(); ++i) {
      if (gone != rows.cend() && *gone == i) {
        ++gone;
        continue;
      }
      keptRows.append(std::move(rows_[i]));
      keptSelection.append(selected_.at(i));
      // Read from the kept copy, since rows_[i] has just been moved from.
      keptPaths.append(keptRows.last().Path);
    }
    beginResetModel();
    rows_ = std::move(keptRows);
    selected_ = std::move(keptSelection);
    player_.Assign(std::move(keptPaths));
    endResetModel();
  }
  if (wasSelected) {
    emit SelectionChanged();
  }
}

void PlaylistTable::Clear() {
  Assign({});
}

void PlaylistTable::Update(int i, const PlaylistEntry& entry) {
  // Compared before the row is overwritten, while the old path is still there.
  if (rows_.at(i).Path != entry.Path) {
    player_.Replace(i, entry.Path);
  }
  rows_[i] = entry;
  emit dataChanged(index(i, 0), index(i, kColumnCount - 1));
}

void PlaylistTable::Refill(int i, const PlaylistEntry& entry) {
  rows_[i] = entry;
}

void PlaylistTable::RowsRefilled(int first, int last) {
  // The table may have shrunk during the pass: a range of 0 to 9 over six remaining rows becomes 0
  // to 5, and an empty table gives -1, so nothing is emitted.
  last = std::min(last, Count() - 1);
  if (first <= last) {
    emit dataChanged(index(first, 0), index(last, kColumnCount - 1));
  }
}

void PlaylistTable::Assign(QList<PlaylistEntry> rows) {
  QStringList paths;
  paths.reserve(rows.size());
  for (const PlaylistEntry& entry : rows) {
    paths.append(entry.Path);
  }
  // Taken before the flags are replaced, so that listeners hear of a reset only if it dropped a
  // selection.
  const bool hadSelection = selected_.contains(true);
  beginResetModel();
  rows_ = std::move(rows);
  selected_ = QList<bool>(rows_.size(), false);
  player_.Assign(std::move(paths));
  endResetModel();
  if (hadSelection) {
    emit SelectionChanged();
  }
}

void PlaylistTable::SetIcon(int i, PlaylistEntry::Icon icon) {
  rows_[i].icon = icon;
  emit dataChanged(index(i, 0), index(i, 0), {kIconRole});
}

QList<int> PlaylistTable::SelectedRows() const {
  QList<int> out;
  for (int i = 0; i < Count(); ++i) {
    if (selected_.at(i)) {
      out.append(i);
    }
  }
  return out;
}

int PlaylistTable::SelectedRow() const {
  return static_cast<int>(selected_.indexOf(true));
}

void PlaylistTable::Select(int i, bool on) {
  if (selected_.at(i) == on) {
    return;
  }
  selected_[i] = on;
  emit SelectionChanged();
}

// Unlike Select, this emits even when the row was already the only one selected.
void PlaylistTable::SelectOnly(int i) {
  selected_.fill(false);
  selected_[i] = true;
  emit SelectionChanged();
}

void PlaylistTable::ClearSelection() {
  if (!selected_.contains(true)) {
    return;
  }
  selected_.fill(false);
  emit SelectionChanged();
}

void PlaylistTable::SetSelection(const QList<int>& rows) {
  QList<bool> next(Count(), false);
  for (int i : rows) {
    // Positions outside the table are ignored and repeats collapse: with three rows, 1, 1, 7
    // selects row 1 alone.
    if (i >= 0 && i < Count()) {
      next[i] = true;
    }
  }
  if (next == selected_) {
    return;
  }
  selected_ = std::move(next);
  emit SelectionChanged();
}

int PlaylistTable::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells of a flat table have no children.
  return parent.isValid() ? 0 : Count();
}

int PlaylistTable::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant PlaylistTable::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= Count()) {
    return {};
  }
  const PlaylistEntry& entry = rows_.at(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return Field(entry, index.column());
    case Qt::TextAlignmentRole:
      return index.column() == kTitle || index.column() == kPath
                 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                 : QVariant(Qt::AlignCenter);
    case kIconRole:
      if (index.column() != kTitle) {
        return {};
      }
      // The playing mark wins over the missing one, so a missing row shows as missing only while
      // its own icon is kNormal.
      return static_cast<int>(entry.Missing && entry.icon == PlaylistEntry::Icon::kNormal
                                  ? PlaylistEntry::Icon::kMissing
                                  : entry.icon);
    case Qt::ToolTipRole:
      return entry.Missing ? QVariant(u"Файл не найден"_s) : QVariant();
    default:
      return {};
  }
}

QVariant PlaylistTable::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
    return {};
  }
  // The order must follow the Column enum, because the section number is the index.
  static const QString kCaptions[kColumnCount] = {u"Заголовок"_s, u"Файл"_s, u"Рейтинг"_s,
                                                  u"Время"_s, u"Битрейт"_s};
  return section >= 0 && section < kColumnCount ? QVariant(kCaptions[section]) : QVariant();
}

}  // namespace tw
