/*
 * Stands between the folder's entries and the view, mapping each index to the source model before
 * asking for a path or name. Hiding entries changes only a set of paths and refilters, leaving the
 * disk alone. An edited name goes the other way: renamed on disk first, then the source is
 * reloaded.
 */
#include "shell/BrowserListModel.h"

#include "platform/system/FileSystemEdits.h"
#include "shell/FolderEntriesModel.h"

namespace tw {

// The source model is not owned here and must outlive this one.
BrowserListModel::BrowserListModel(FolderEntriesModel* files, QObject* parent)
    : QSortFilterProxyModel(parent), files_(files) {
  setSourceModel(files);
  setSortCaseSensitivity(Qt::CaseInsensitive);
  collator_.setNumericMode(true);
  collator_.setCaseSensitivity(Qt::CaseInsensitive);
  setDynamicSortFilter(true);
  // Dynamic sorting takes effect only once a sort column is chosen; until then rows keep the
  // source's order.
  sort(0, Qt::AscendingOrder);
}

QString BrowserListModel::FilePath(const QModelIndex& index) const {
  return files_->FilePath(mapToSource(index));
}

// A hidden entry has no row here, so its path gives an invalid index.
QModelIndex BrowserListModel::IndexOf(const QString& path) const {
  return mapFromSource(files_->IndexOf(path));
}

// Paths must be spelled as FilePath gives them. They stay hidden across reloads until ShowAll.
void BrowserListModel::Hide(const QStringList& paths) {
  for (const QString& path : paths) {
    hidden_.insert(path);
  }
  invalidateFilter();
}

void BrowserListModel::ShowAll() {
  hidden_.clear();
  invalidateFilter();
}

// Only an edit of column 0 is a rename. An empty or unchanged name is dropped without a signal.
bool BrowserListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || index.column() != 0) {
    return QSortFilterProxyModel::setData(index, value, role);
  }
  const QString name = value.toString();
  const QModelIndex source = mapToSource(index);
  const QString from = files_->FilePath(source);
  if (name.isEmpty() || name == files_->FileName(source)) {
    return false;
  }
  // A slash would make the rename a move into another folder.
  if (name.contains(u'/')) {
    emit RenameRefused(name, QStringLiteral("Имя не может содержать \"/\""));
    return false;
  }
  // Keeps the folder with its slash: "/music/old.mp3" edited to "new.mp3" becomes
  // "/music/new.mp3".
  const QString to = from.left(from.lastIndexOf(u'/') + 1) + name;
  const Result renamed = FileSystemEdits::Rename(from, to);
  if (!renamed) {
    emit RenameRefused(name, renamed.error());
    return false;
  }
  files_->Reload();  // at once, not when the watcher sees it
  return true;
}

QVariant BrowserListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  static const QString kCaptions[] = {QStringLiteral("Имя"), QStringLiteral("Размер"),
                                      QStringLiteral("Тип"), QStringLiteral("Изменен")};
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
      section < static_cast<int>(std::size(kCaptions))) {
    return kCaptions[section];
  }
  return QSortFilterProxyModel::headerData(section, orientation, role);
}

bool BrowserListModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
  if (!hidden_.isEmpty() &&
      hidden_.contains(files_->FilePath(files_->index(sourceRow, 0, sourceParent)))) {
    return false;
  }
  return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}

// A folder counts as less than a file whatever the column, which puts folders first in ascending
// order. Only entries of the same kind are compared further.
bool BrowserListModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  const bool leftFolder = files_->IsFolder(left);
  const bool rightFolder = files_->IsFolder(right);
  if (leftFolder != rightFolder) {
    return leftFolder;
  }
  if (left.column() == 0) {
    return QString::compare(files_->FileName(left), files_->FileName(right), Qt::CaseInsensitive) <
           0;
  }
  return QSortFilterProxyModel::lessThan(left, right);
}

}  // namespace tw
