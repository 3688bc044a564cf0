#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <vector>

#include "chat/ListenerConnection.h"

namespace tw {

// The identified listeners in the order they identified (the view ClientList). Rows are
// reached by their Id, so a row removed while a handler holds its Id is simply gone.
// Main thread only.
class ListenerList : public QObject {
  Q_OBJECT
 public:
  explicit ListenerList(QObject* parent = nullptr);

  const std::vector<ListenerConnection>& Rows() const { return rows_; }
  int Count() const { return static_cast<int>(rows_.size()); }

  // Appends a row and returns its Id.
  quint64 Append(ListenerConnection row);
  const ListenerConnection* Find(quint64 id) const;
  const ListenerConnection* FirstBoundTo(const PeerConnection* connection) const;
  const ListenerConnection* FirstWithAddress(const QString& address) const;
  const ListenerConnection* FirstWithNick(const QString& nick) const;

  void SetPingCounter(quint64 id, const QString& counter);
  void SetNick(quint64 id, const QString& nick);
  bool Remove(quint64 id);
  // Removes every row whose address drop says goes (one call per row); returns how many went.
  int RemoveAddresses(const std::function<bool(const QString& address)>& drop);
  void Clear();

  // The nick of every row, in list order.
  QStringList Nicks() const;

 signals:
  // After every change of the rows. The finer signals before it let a view with thousands of
  // rows follow without rebuilding itself each time.
  void Changed();
  void RowAppended(int index);
  void RowRemoved(int index);
  void RowChanged(int index);

 private:
  int IndexOf(quint64 id) const;

  std::vector<ListenerConnection> rows_;
  quint64 lastId_ = 0;
  mutable int lastIndex_ = -1;
};

}  // namespace tw
