#pragma once

#include <QAbstractTableModel>
#include <QFileSystemWatcher>
#include <QStringList>
#include <vector>

#include "platform/system/FolderListing.h"

class QAbstractFileIconProvider;

namespace tw {

// The entries of the one folder "Файлы на ПК" shows, as the platform lists them: each name
// keeps its own bytes (a Windows-1251 name is shown readably and its path opens again), which
// the desktop's file-system model cannot do. Columns name, size, type and date, in Russian;
// files outside the name filters are left out, folders never. The folder is read again when it
// changes on disk and on Reload, rows that stay keeping their place. Main thread only.
class FolderEntriesModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { kName, kSize, kType, kModified, kColumns };

  explicit FolderEntriesModel(const QAbstractFileIconProvider& icons, QObject* parent = nullptr);

  void SetFolder(const QString& folder);
  const QString& Folder() const { return folder_; }
  void Reload();
  // Patterns such as "*.mp3", matched without case.
  void SetNameFilters(const QStringList& patterns);

  QString FilePath(const QModelIndex& index) const;
  QString FileName(const QModelIndex& index) const;
  bool IsFolder(const QModelIndex& index) const;
  // The row of the entry at path (the shown folder's own entries only), invalid when none.
  QModelIndex IndexOf(const QString& path) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  std::vector<FolderListing::Entry> Shown() const;
  const FolderListing::Entry* At(const QModelIndex& index) const;

  const QAbstractFileIconProvider& icons_;
  QString folder_;
  QStringList patterns_;
  std::vector<FolderListing::Entry> rows_;
  QFileSystemWatcher watcher_;
};

}  // namespace tw
