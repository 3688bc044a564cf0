/*
 * Offers the computer's folders as a tree that is read from the disk one level at a time. Each
 * index carries a pointer to its Node, and the invalid index stands for the unseen root, whose
 * path is /. A level is read once by Fetch, either when a view asks through fetchMore or when
 * IndexOf walks down to a path. After that only Refresh compares it with the disk again.
 */
#include "shell/FolderTreeModel.h"

#include <QAbstractFileIconProvider>
#include <QDir>
#include <algorithm>

#include "platform/system/FolderListing.h"

using namespace Qt::StringLiterals;

namespace tw {

// A parent owns its children through unique_ptr, so a node keeps its address when the vector grows
// or shifts. The pointers inside indexes depend on that.
struct FolderTreeModel::Node {
  QString name;
  QString path;
  Node* parent = nullptr;
  std::vector<std::unique_ptr<Node>> children;
  // Tells a folder not read yet from one read and found without subfolders; children is empty in
  // both cases.
  bool fetched = false;

  // Looked up among the siblings each time, since a stored number would go stale whenever a row
  // before it comes or goes.
  int Row() const {
    if (!parent) {
      return 0;
    }
    const auto& siblings = parent->children;
    for (std::size_t i = 0; i < siblings.size(); ++i) {
      if (siblings[i].get() == this) {
        return int(i);
      }
    }
    return 0;
  }
  // The new node points to its parent but isn't among its children yet; the caller puts it there
  // between the begin and end calls.
  std::unique_ptr<Node> Child(const QString& childName) {
    auto node = std::make_unique<Node>();
    node->name = childName;
    node->path = path == u"/"_s ? QString(u'/' + childName) : QString(path + u'/' + childName);
    node->parent = this;
    return node;
  }
};

FolderTreeModel::FolderTreeModel(const QAbstractFileIconProvider& icons, QObject* parent)
    : QAbstractItemModel(parent), icons_(icons), root_(std::make_unique<Node>()) {
  root_->path = u"/"_s;
  // Digits compare as numbers, so Disc 2 comes before Disc 10.
  collator_.setNumericMode(true);
  collator_.setCaseSensitivity(Qt::CaseInsensitive);
}

// Defined here because destroying a unique_ptr to Node needs the complete type, which only this
// source has.
FolderTreeModel::~FolderTreeModel() = default;

FolderTreeModel::Node* FolderTreeModel::NodeOf(const QModelIndex& index) const {
  return index.isValid() ? static_cast<Node*>(index.internalPointer()) : root_.get();
}

QModelIndex FolderTreeModel::IndexOfNode(const Node* node) const {
  if (!node || node == root_.get()) {
    return {};
  }
  return createIndex(node->Row(), 0, const_cast<Node*>(node));
}

// A folder that can't be read gives an empty list, just like one without subfolders.
QStringList FolderTreeModel::ListedNames(const Node& node) const {
  QStringList names;
  if (const auto listed = FolderListing::Read(node.path)) {
    for (const FolderListing::Entry& entry : *listed) {
      if (entry.folder) {
        names.append(entry.name);
      }
    }
  }
  std::sort(names.begin(), names.end(),
            [this](const QString& a, const QString& b) { return collator_.compare(a, b) < 0; });
  return names;
}

void FolderTreeModel::Fetch(Node& node) {
  if (node.fetched) {
    return;
  }
  // Set before the rows are announced, so a view that asks again in the middle of the insertion
  // doesn't start a second one.
  node.fetched = true;
  const QStringList names = ListedNames(node);
  if (names.isEmpty()) {
    return;
  }
  // The last row is inclusive: three names announce rows 0 to 2. An empty list would give -1,
  // hence the return above.
  beginInsertRows(IndexOfNode(&node), 0, int(names.size()) - 1);
  for (const QString& name : names) {
    node.children.push_back(node.Child(name));
  }
  endInsertRows();
}

// Walks down by exact names: /music/rock/ is cleaned and split into music and rock, while / has no
// parts and gives the root. With fetch each level on the way is read if needed, which may insert
// rows; without it only levels already read are searched. The folder found isn't itself read.
FolderTreeModel::Node* FolderTreeModel::Find(const QString& path, bool fetch) {
  Node* node = root_.get();
  for (const QString& part : QDir::cleanPath(path).split(u'/', Qt::SkipEmptyParts)) {
    if (fetch) {
      Fetch(*node);
    }
    const auto found = std::find_if(node->children.begin(), node->children.end(),
                                    [&part](const auto& child) { return child->name == part; });
    if (found == node->children.end()) {
      return nullptr;
    }
    node = found->get();
  }
  return node;
}

QString FolderTreeModel::FilePath(const QModelIndex& index) const {
  return NodeOf(index)->path;
}

QModelIndex FolderTreeModel::IndexOf(const QString& path) {
  // The invalid index comes back both for a missing folder and for the root itself.
  return IndexOfNode(Find(path, true));
}

void FolderTreeModel::Refresh(const QString& path) {
  Node* node = Find(path, false);
  // A level not read yet needs no refresh, as it will be read afresh when first opened.
  if (!node || !node->fetched) {
    return;
  }
  const QStringList names = ListedNames(*node);
  const QModelIndex parent = IndexOfNode(node);
  // Going from the end keeps the remaining row numbers right. Folders that stay keep their nodes,
  // and with them the subfolders already read.
  for (int row = int(node->children.size()) - 1; row >= 0; --row) {
    if (!names.contains(node->children[std::size_t(row)]->name)) {
      beginRemoveRows(parent, row, row);
      node->children.erase(node->children.begin() + row);
      endRemoveRows();
    }
  }
  for (const QString& name : names) {
    auto& children = node->children;
    // Finds the first child that doesn't sort before the name: with Disc 2 and Disc 10 present,
    // Disc 3 goes in at row 1.
    const auto at = std::find_if(children.begin(), children.end(), [&](const auto& child) {
      return collator_.compare(child->name, name) >= 0;
    });
    if (at != children.end() && (*at)->name == name) {
      continue;
    }
    const int row = int(at - children.begin());
    beginInsertRows(parent, row, row);
    children.insert(children.begin() + row, node->Child(name));
    endInsertRows();
  }
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const {
  const Node* node = NodeOf(parent);
  if (column != 0 || row < 0 || row >= int(node->children.size())) {
    return {};
  }
  return createIndex(row, 0, node->children[std::size_t(row)].get());
}

QModelIndex FolderTreeModel::parent(const QModelIndex& child) const {
  // A top folder's parent is the root node, which IndexOfNode turns into the invalid index, as
  // views expect.
  return child.isValid() ? IndexOfNode(NodeOf(child)->parent) : QModelIndex();
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const {
  return int(NodeOf(parent)->children.size());
}

int FolderTreeModel::columnCount(const QModelIndex& /*parent*/) const {
  return 1;
}

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) {
    return {};
  }
  if (role == Qt::DisplayRole) {
    return NodeOf(index)->name;
  }
  if (role == Qt::DecorationRole) {
    return icons_.icon(QAbstractFileIconProvider::Folder);
  }
  return {};
}

bool FolderTreeModel::hasChildren(const QModelIndex& parent) const {
  const Node* node = NodeOf(parent);
  // An unread folder claims to have children, so a view can offer to expand it without touching
  // the disk. Once read and found empty, it no longer does.
  return !node->fetched || !node->children.empty();
}

bool FolderTreeModel::canFetchMore(const QModelIndex& parent) const {
  return !NodeOf(parent)->fetched;
}

void FolderTreeModel::fetchMore(const QModelIndex& parent) {
  Fetch(*NodeOf(parent));
}

}  // namespace tw
