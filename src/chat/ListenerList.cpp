/*
 * Keeps the rows in a vector in the order they were appended and gives each an Id from a counter
 * that only rises, so an Id is not reused even after Clear. Calls that take an Id turn it into an
 * index through IndexOf first, and an unknown Id changes nothing. Rows are altered before the
 * signals go out, with an index signal, where there is one, ahead of Changed. The Find and First
 * lookups return pointers into the vector, which an append or a removal can invalidate.
 */
#include "chat/ListenerList.h"

#include <algorithm>

namespace tw {

ListenerList::ListenerList(QObject* parent) : QObject(parent) {}

quint64 ListenerList::Append(ListenerConnection row) {
  row.Id = ++lastId_;
  rows_.push_back(std::move(row));
  emit RowAppended(Count() - 1);
  emit Changed();
  return lastId_;
}

int ListenerList::IndexOf(quint64 id) const {
  // Walks over the rows in order (the ping supervision) find each row beside the last one.
  for (const int guess : {lastIndex_ + 1, lastIndex_}) {
    // The remembered index is only a guess: a removal may have shifted the rows, so bounds and Id
    // are both checked before it is used. It starts at -1, which makes the first guess 0.
    if (guess >= 0 && guess < Count() && rows_[guess].Id == id) {
      lastIndex_ = guess;
      return guess;
    }
  }
  for (int i = 0; i < Count(); ++i) {
    if (rows_[i].Id == id) {
      lastIndex_ = i;
      return i;
    }
  }
  return -1;
}

const ListenerConnection* ListenerList::Find(quint64 id) const {
  const int i = IndexOf(id);
  return i >= 0 ? &rows_[i] : nullptr;
}

// A row's pointer reads null once its connection is destroyed, so a null argument finds the first
// row whose connection is gone.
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
  const int i = IndexOf(id);
  if (i >= 0 && rows_[i].PingCounter != counter) {
    rows_[i].PingCounter = counter;
    emit RowChanged(i);
    emit Changed();
  }
}

void ListenerList::SetNick(quint64 id, const QString& nick) {
  const int i = IndexOf(id);
  if (i >= 0) {
    rows_[i].Nick = nick;
    emit RowChanged(i);
    emit Changed();
  }
}

bool ListenerList::Remove(quint64 id) {
  const int i = IndexOf(id);
  if (i < 0) {
    return false;
  }
  rows_.erase(rows_.begin() + i);
  emit RowRemoved(i);
  emit Changed();
  return true;
}

int ListenerList::RemoveAddresses(const std::function<bool(const QString& address)>& drop) {
  // Sends no RowRemoved, so a view that follows single rows has to resynchronise on Changed.
  const auto gone =
      std::erase_if(rows_, [&](const ListenerConnection& r) { return drop(r.Address); });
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
