#include "shell/BrowserListModel.h"

#include <QFileInfo>
#include <QFileSystemModel>
#include <QLocale>

#include "platform/system/FileSystemEdits.h"

namespace tw {

BrowserListModel::BrowserListModel(QFileSystemModel* files, QObject* parent)
    : QSortFilterProxyModel(parent), files_(files) {
  setSourceModel(files);
  setSortCaseSensitivity(Qt::CaseInsensitive);
  collator_.setNumericMode(true);
  collator_.setCaseSensitivity(Qt::CaseInsensitive);
  setDynamicSortFilter(true);
  sort(0, Qt::AscendingOrder);
}

QString BrowserListModel::FilePath(const QModelIndex& index) const {
  return index.isValid() ? files_->filePath(mapToSource(index)) : QString();
}

QModelIndex BrowserListModel::IndexOf(const QString& path) const {
  return mapFromSource(files_->index(path));
}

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

bool BrowserListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || index.column() != 0) {
    return QSortFilterProxyModel::setData(index, value, role);
  }
  const QString name = value.toString();
  const QModelIndex source = mapToSource(index);
  const QString from = files_->filePath(source);
  if (name.isEmpty() || name == files_->fileName(source)) {
    return false;
  }
  if (name.contains(u'/')) {
    emit RenameRefused(name, QStringLiteral("Имя не может содержать \"/\""));
    return false;
  }
  const QString to = from.left(from.lastIndexOf(u'/') + 1) + name;
  const Result renamed = FileSystemEdits::Rename(from, to);
  if (!renamed) {
    emit RenameRefused(name, renamed.error());
    return false;
  }
  return true;  // the model's watcher shows the new name
}

QVariant BrowserListModel::data(const QModelIndex& index, int role) const {
  constexpr int kSize = 1;
  constexpr int kDate = 3;
  if (role != Qt::DisplayRole || (index.column() != kSize && index.column() != kDate)) {
    return QSortFilterProxyModel::data(index, role);
  }
  const QFileInfo info = files_->fileInfo(mapToSource(index));
  const QLocale russian(QLocale::Russian, QLocale::Russia);
  if (index.column() == kDate) {
    return russian.toString(info.lastModified(), QStringLiteral("dd.MM.yyyy hh:mm"));
  }
  if (info.isDir()) {
    return QString();
  }
  // As a file manager counts: whole kilobytes, rounded up, a non-empty file at least one.
  const qint64 kilobytes = (info.size() + 1023) / 1024;
  return QString(russian.toString(kilobytes) + QStringLiteral(" КБ"));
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
      hidden_.contains(files_->filePath(files_->index(sourceRow, 0, sourceParent)))) {
    return false;
  }
  return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}

bool BrowserListModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  const bool leftFolder = files_->isDir(left);
  const bool rightFolder = files_->isDir(right);
  if (leftFolder != rightFolder) {
    return leftFolder;
  }
  if (left.column() == 0) {
    return QString::compare(files_->fileName(left), files_->fileName(right), Qt::CaseInsensitive) <
           0;
  }
  return QSortFilterProxyModel::lessThan(left, right);
}

}  // namespace tw
