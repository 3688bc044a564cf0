/*
 * Keeps the found files in one list and presents it to Qt views as a flat two-column table. Each
 * change is bracketed by the matching begin and end calls, which keep attached views and their
 * selections in step with rows_.
 */
#include "files/FoundFilesTable.h"

namespace tw {

FoundFilesTable::FoundFilesTable(QObject* parent) : QAbstractTableModel(parent) {}

void FoundFilesTable::Append(const QList<FoundFile>& rows) {
  if (rows.isEmpty()) {
    return;
  }
  // Qt wants the first and last new row, inclusive: 3 files added to 5 rows give 5 and 7. An empty
  // list would put last before first, hence the early return.
  beginInsertRows(QModelIndex(), Count(), Count() + static_cast<int>(rows.size()) - 1);
  rows_.append(rows);
  endInsertRows();
}

void FoundFilesTable::RemoveAt(int i) {
  if (i < 0 || i >= Count()) {
    return;
  }
  beginRemoveRows(QModelIndex(), i, i);
  rows_.removeAt(i);
  endRemoveRows();
}

void FoundFilesTable::Clear() {
  if (rows_.isEmpty()) {
    return;
  }
  beginResetModel();
  rows_.clear();
  endResetModel();
}

int FoundFilesTable::rowCount(const QModelIndex& parent) const {
  // Rows have no children, so a valid parent reports zero.
  return parent.isValid() ? 0 : Count();
}

int FoundFilesTable::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant FoundFilesTable::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= Count() ||
      (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
    return {};
  }
  const FoundFile& row = rows_.at(index.row());
  return index.column() == kTitle ? row.title : row.path;
}

QVariant FoundFilesTable::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
    return {};
  }
  return section == kTitle ? QStringLiteral("Название") : QStringLiteral("Файл");
}

}  // namespace tw
