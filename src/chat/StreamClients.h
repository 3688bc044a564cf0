#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>

#include "stream/ListenerChange.h"

namespace tw {

// The stream's listeners as the listener facet keeps them (the lines of Memo1): each by its
// id, in order of connection, and how many listeners each address has. Changes are applied
// one listener at a time, each in time independent of how many listeners there are; a view
// follows them through the signals instead of taking the whole list. Main thread only.
class StreamClients : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // The addresses in order of connection (the whole list: built on demand).
  QStringList Get() const;
  // By id, in order of connection.
  const std::map<quint64, QString>& Entries() const { return byId_; }
  int Count() const { return static_cast<int>(byId_.size()); }
  // What the stream server told of a listener when it came (bytesSent keeps changing), null for
  // one it told nothing of (a list replaced as a whole).
  std::shared_ptr<const ListenerDetails> Details(quint64 id) const;
  // Whether any listener has this address.
  bool Contains(const QString& address) const { return perAddress_.contains(address); }

  // One listener came or went; false (nothing changed) for a leaving id not known. The
  // caller emits Changed for what it applied.
  bool Apply(const ListenerChange::Entry& entry);
  // The whole list anew, each address a listener of its own; emits Reset.
  void Replace(const QStringList& addresses);

 signals:
  // The listeners that came and went, as applied, in order.
  void Changed(const tw::ListenerChange& applied);
  // The list was replaced as a whole.
  void Reset();

 private:
  std::map<quint64, QString> byId_;
  std::map<quint64, std::shared_ptr<const ListenerDetails>> details_;
  QHash<QString, int> perAddress_;
  // Ids for lists replaced as a whole, apart from the stream server's (which count from 1).
  quint64 ownId_ = quint64(1) << 62;
};

}  // namespace tw
