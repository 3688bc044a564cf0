#pragma once

#include <QCollator>
#include <QSet>
#include <QSortFilterProxyModel>

class QFileSystemModel;

namespace tw {

// The file list of "Файлы на ПК" over the file-system model: sorted (folders first, then by
// name, numbers by their value), with the entries the operator removed from the list hidden until
// "Обновить", and an edited name renamed on disk through the platform, so a refusal comes with the
// system's reason. Main thread only.
class BrowserListModel : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  BrowserListModel(QFileSystemModel* files, QObject* parent = nullptr);

  QFileSystemModel* Files() const { return files_; }
  QString FilePath(const QModelIndex& index) const;
  QModelIndex IndexOf(const QString& path) const;

  // "Удалить": gone from the list only.
  void Hide(const QStringList& paths);
  // "Обновить": every entry shown again.
  void ShowAll();

  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // The size and the date in the Russian way ("12 КБ", "01.01.2027 18:30"), whatever the
  // desktop's language.
  QVariant data(const QModelIndex& index, int role) const override;

 signals:
  void RenameRefused(const QString& name, const QString& reason);

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

 private:
  QFileSystemModel* files_;
  QSet<QString> hidden_;
  QCollator collator_;
};

}  // namespace tw
