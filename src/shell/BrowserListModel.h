#pragma once

#include <QCollator>
#include <QSet>
#include <QSortFilterProxyModel>

namespace tw {

class FolderEntriesModel;

// The file list of "Файлы на ПК" over the folder's entries: sorted (folders first, then by
// name, numbers by their value), with the entries the operator removed from the list hidden until
// "Обновить", and an edited name renamed on disk through the platform, so a refusal comes with the
// system's reason. Main thread only.
class BrowserListModel : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  BrowserListModel(FolderEntriesModel* files, QObject* parent = nullptr);

  FolderEntriesModel* Files() const { return files_; }
  QString FilePath(const QModelIndex& index) const;
  QModelIndex IndexOf(const QString& path) const;

  // "Удалить": gone from the list only.
  void Hide(const QStringList& paths);
  // "Обновить": every entry shown again.
  void ShowAll();

  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 signals:
  void RenameRefused(const QString& name, const QString& reason);

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

 private:
  FolderEntriesModel* files_;
  QSet<QString> hidden_;
  QCollator collator_;
};

}  // namespace tw
