#pragma once

#include <QAbstractTableModel>
#include <QList>

#include "files/FoundFile.h"

namespace tw {

// The search results ListBox2 as an item model: columns "Название" and "Файл", rows in the
// order they were appended, never sorted, read-only. Main thread only.
class FoundFilesTable : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { kTitle = 0, kPath, kColumnCount };

  explicit FoundFilesTable(QObject* parent = nullptr);

  int Count() const { return static_cast<int>(rows_.size()); }
  const FoundFile& Row(int i) const { return rows_.at(i); }

  void Append(const QList<FoundFile>& rows);
  void RemoveAt(int i);
  void Clear();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  QList<FoundFile> rows_;
};

}  // namespace tw
