/*
 * Keeps the entries of one folder as table rows and brings them up to date with the disk.
 * SetFolder replaces all rows through a model reset, while Reload compares a fresh listing with
 * the present rows and reports just the differences, so views can keep their selection. Both take
 * their rows from Shown, which reads the folder and applies the name patterns. Questions about an
 * index go through At, which checks its range.
 */
#include "shell/FolderEntriesModel.h"

#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace tw {

FolderEntriesModel::FolderEntriesModel(const QAbstractFileIconProvider& icons, QObject* parent)
    : QAbstractTableModel(parent), icons_(icons) {
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { Reload(); });
}

void FolderEntriesModel::SetFolder(const QString& folder) {
  // The folder shown before must leave the watcher, or its changes would go on causing reloads of
  // the new one.
  if (!watcher_.directories().isEmpty()) {
    watcher_.removePaths(watcher_.directories());
  }
  beginResetModel();
  folder_ = folder;
  rows_ = Shown();
  endResetModel();
  // The watcher names folders in UTF-8: one named otherwise is read again on Reload only.
  watcher_.addPath(folder);
}

void FolderEntriesModel::SetNameFilters(const QStringList& patterns) {
  patterns_ = patterns;
  Reload();
}

// An empty folder path and a folder that can't be listed both give no rows, so a Reload after the
// folder has become unreadable empties the table.
std::vector<FolderListing::Entry> FolderEntriesModel::Shown() const {
  std::vector<FolderListing::Entry> shown;
  if (folder_.isEmpty()) {
    return shown;
  }
  std::optional<std::vector<FolderListing::Entry>> listed = FolderListing::Read(folder_);
  if (!listed) {
    return shown;
  }
  for (FolderListing::Entry& entry : *listed) {
    // Folders pass whatever the patterns are, so one can still walk through them under a mask such
    // as *.mp3. With no patterns every file passes.
    if (entry.folder || patterns_.isEmpty() || QDir::match(patterns_, entry.name)) {
      shown.push_back(std::move(entry));
    }
  }
  return shown;
}

void FolderEntriesModel::Reload() {
  std::vector<FolderListing::Entry> now = Shown();
  // Maps each listed name to its place in now. Names matched with a present row are taken out
  // below, so what remains at the end is the new entries.
  QHash<QString, std::size_t> fresh;
  for (std::size_t i = 0; i < now.size(); ++i) {
    fresh.insert(now[i].name, i);
  }
  // The rows that went, from the end so each row number holds; the rest are brought up to date.
  for (int row = int(rows_.size()) - 1; row >= 0; --row) {
    const auto found = fresh.find(rows_[std::size_t(row)].name);
    if (found == fresh.end()) {
      beginRemoveRows({}, row, row);
      rows_.erase(rows_.begin() + row);
      endRemoveRows();
      continue;
    }
    FolderListing::Entry& had = rows_[std::size_t(row)];
    const FolderListing::Entry& is = now[found.value()];
    // Only a row whose kind, size or date differs is announced, across all its columns; an
    // unchanged row causes no repaint.
    if (had.folder != is.folder || had.size != is.size || had.modified != is.modified) {
      had = is;
      emit dataChanged(index(row, 0), index(row, kColumns - 1));
    }
    fresh.erase(found);
  }
  // The new ones after them, in the listing's order (the view sorts).
  for (const FolderListing::Entry& entry : now) {
    if (fresh.contains(entry.name)) {
      const int row = int(rows_.size());
      beginInsertRows({}, row, row);
      rows_.push_back(entry);
      endInsertRows();
    }
  }
}

// The pointer leads into rows_ and holds only until the rows next change, so callers use it at
// once and don't keep it.
const FolderListing::Entry* FolderEntriesModel::At(const QModelIndex& index) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= int(rows_.size())) {
    return nullptr;
  }
  return &rows_[std::size_t(index.row())];
}

QString FolderEntriesModel::FilePath(const QModelIndex& index) const {
  const FolderListing::Entry* entry = At(index);
  if (!entry) {
    return {};
  }
  // Only a folder such as / already ends in a slash; adding another there would give //name.
  return folder_.endsWith(u'/') ? QString(folder_ + entry->name)
                                : QString(folder_ + u'/' + entry->name);
}

QString FolderEntriesModel::FileName(const QModelIndex& index) const {
  const FolderListing::Entry* entry = At(index);
  return entry ? entry->name : QString();
}

bool FolderEntriesModel::IsFolder(const QModelIndex& index) const {
  const FolderListing::Entry* entry = At(index);
  return entry && entry->folder;
}

QModelIndex FolderEntriesModel::IndexOf(const QString& path) const {
  const qsizetype slash = path.lastIndexOf(u'/');
  // For /a.mp3 the slash is at 0 and the part before it is empty, so the root is named outright.
  // For /music/a.mp3 the slash is at 6, giving the folder /music and the name a.mp3.
  const QString folder = slash == 0 ? u"/"_s : path.left(slash);
  if (slash < 0 || QDir::cleanPath(folder) != QDir::cleanPath(folder_)) {
    return {};
  }
  const QStringView name = QStringView(path).sliced(slash + 1);
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    if (rows_[row].name == name) {
      return index(int(row), 0);
    }
  }
  return {};
}

int FolderEntriesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(rows_.size());
}

int FolderEntriesModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QVariant FolderEntriesModel::data(const QModelIndex& index, int role) const {
  const FolderListing::Entry* entry = At(index);
  if (!entry) {
    return {};
  }
  // The desktop's picture and type go by the name (a name in another code page has no
  // file of that UTF-8 name to look at), a folder by what the listing saw.
  const QFileInfo byName(FilePath(index));
  // The picture belongs to the name column alone; other columns fall through to the role check and
  // return nothing.
  if (role == Qt::DecorationRole && index.column() == kName) {
    return entry->folder ? icons_.icon(QAbstractFileIconProvider::Folder) : icons_.icon(byName);
  }
  if (role != Qt::DisplayRole && role != Qt::EditRole) {
    return {};
  }
  const QLocale russian(QLocale::Russian, QLocale::Russia);
  switch (index.column()) {
    case kName:
      return entry->name;
    case kSize:
      // A folder's size cell stays blank. For files, 1024 bytes give 2047 / 1024 = 1, 1025 bytes
      // give 2048 / 1024 = 2, and an empty file gives 0.
      if (entry->folder) {
        return QString();
      }
      // As a file manager counts: whole kilobytes, rounded up, a non-empty file at least one.
      return QString(russian.toString((entry->size + 1023) / 1024) + u" КБ"_s);
    case kType:
      return entry->folder ? u"Папка"_s : icons_.type(byName);
    case kModified:
      return russian.toString(entry->modified, u"dd.MM.yyyy hh:mm"_s);
    default:
      return {};
  }
}

Qt::ItemFlags FolderEntriesModel::flags(const QModelIndex& index) const {
  if (!At(index)) {
    return Qt::NoItemFlags;
  }
  const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  // Only the name can be edited. As data answers the edit role like the display role, an editor
  // opens with the present name.
  return index.column() == kName ? flags | Qt::ItemIsEditable : flags;
}

}  // namespace tw
