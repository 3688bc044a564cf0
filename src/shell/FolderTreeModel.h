#pragma once

#include <QAbstractItemModel>
#include <QCollator>
#include <memory>
#include <vector>

class QAbstractFileIconProvider;

namespace tw {

// The folder tree of "Файлы на ПК" (DirectoryListBox1): the folders under "/" as the platform
// lists them, each read when it is first opened, so a folder whose name is in another code page
// shows readably and opens. Names in the order a person reads them (numbers by value, without
// case). Main thread only.
class FolderTreeModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  explicit FolderTreeModel(const QAbstractFileIconProvider& icons, QObject* parent = nullptr);
  ~FolderTreeModel() override;

  QString FilePath(const QModelIndex& index) const;
  // The folder at path, its parents read on the way; invalid for "/" and for a path not there.
  QModelIndex IndexOf(const QString& path);
  // The sub-folders of path read again, if they were read before: new ones come, gone ones go.
  void Refresh(const QString& path);

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 private:
  struct Node;
  Node* NodeOf(const QModelIndex& index) const;
  QModelIndex IndexOfNode(const Node* node) const;
  // The folder's sub-folders as listed now, sorted.
  QStringList ListedNames(const Node& node) const;
  void Fetch(Node& node);
  Node* Find(const QString& path, bool fetch);

  const QAbstractFileIconProvider& icons_;
  QCollator collator_;
  std::unique_ptr<Node> root_;
};

}  // namespace tw
