#include "chat/ListenerList.h"

#include <algorithm>

namespace tw {

ListenerList::ListenerList(QObject* parent) : QObject(parent) {}

quint64 ListenerList::Append(ListenerConnection row) {
  row.Id = ++lastId_;
  rows_.push_back(std::move(row));
  emit Changed();
  return lastId_;
}

const ListenerConnection* ListenerList::Find(quint64 id) const {
  for (const ListenerConnection& row : rows_) {
    if (row.Id == id) {
      return &row;
    }
  }
  return nullptr;
}

ListenerConnection* ListenerList::FindMutable(quint64 id) {
  return const_cast<ListenerConnection*>(std::as_const(*this).Find(id));
}

const ListenerConnection* ListenerList::FirstBoundTo(const PeerConnection* connection) const {
  for (const ListenerConnection& row : rows_) {
    if (row.Connection == connection) {
      return &row;
    }
  }
  return nullptr;
}

const ListenerConnection* ListenerList::FirstWithAddress(const QString& address) const {
  for (const ListenerConnection& row : rows_) {
    if (row.Address == address) {
      return &row;
    }
  }
  return nullptr;
}

const ListenerConnection* ListenerList::FirstWithNick(const QString& nick) const {
  for (const ListenerConnection& row : rows_) {
    if (row.Nick == nick) {
      return &row;
    }
  }
  return nullptr;
}

void ListenerList::SetPingCounter(quint64 id, const QString& counter) {
  if (ListenerConnection* row = FindMutable(id)) {
    row->PingCounter = counter;
    emit Changed();
  }
}

void ListenerList::SetNick(quint64 id, const QString& nick) {
  if (ListenerConnection* row = FindMutable(id)) {
    row->Nick = nick;
    emit Changed();
  }
}

bool ListenerList::Remove(quint64 id) {
  const auto gone = std::erase_if(rows_, [id](const ListenerConnection& r) { return r.Id == id; });
  if (gone == 0) {
    return false;
  }
  emit Changed();
  return true;
}

int ListenerList::RemoveAddressesNotIn(const QStringList& addresses) {
  const auto gone = std::erase_if(
      rows_, [&](const ListenerConnection& r) { return !addresses.contains(r.Address); });
  if (gone > 0) {
    emit Changed();
  }
  return static_cast<int>(gone);
}

void ListenerList::Clear() {
  rows_.clear();
  emit Changed();
}

QStringList ListenerList::Nicks() const {
  QStringList nicks;
  nicks.reserve(Count());
  for (const ListenerConnection& row : rows_) {
    nicks.append(row.Nick);
  }
  return nicks;
}

}  // namespace tw
