#pragma once

#include <QString>

#include "chat/OperatorActionOptions.h"

namespace tw {

class BanList;
class EventReport;
class ListenerServers;
class OperatorPrompt;
class PeerConnection;
struct ListenerConnection;

// The operator's actions on the selected listener row and on every player. A row is named by
// its Id in the listener list; 0, or a row that has gone, makes every action on one listener
// do nothing. Main thread only; the nick dialog is modal and serves network events while it
// is open, so the row is looked up again when it closes.
class OperatorActions {
 public:
  // The fields of a row that "Скопировать" copies.
  enum class Field { Nick, Version, Address, Colour, PingCounter };

  OperatorActions(ListenerServers& listeners, BanList& bans, EventReport& report,
                  OperatorPrompt& prompt);

  OperatorActionOptions Options;

  // On the selected listener. The first five act only while the chat server is open.
  void Disconnect(quint64 rowId);      // "Отключить"
  void StopListening(quint64 rowId);   // "Отключить прослушивание": "#RSTP"
  void Warn(quint64 rowId);            // "#W" + NoticeWarning + "|"
  void Ban(quint64 rowId);             // the BanKind tag
  void Unban(quint64 rowId);           // "#UNBAN"
  void AddToBanList(quint64 rowId);    // a ban list row for the address; nobody is told
  void QueryVersion(quint64 rowId);    // "@QVER"
  void ChangeNick(quint64 rowId);      // "Сменить ник...": the dialog, then "#NICK"
  void SendQuality(quint64 rowId);     // "#RQLT" to this listener
  void RemoveFromList(quint64 rowId);  // the row only; the connection stays open
  QString Copy(quint64 rowId, Field field) const;

  // On every chat connection, identified or not, in accept order.
  void SendQualityToAll();      // only with at least one connection
  void SendRestartNotice();     // "#RSTR"
  void DisconnectAll();         // "#RSTP" to all, with at least one connection
  void SendStationInfoToAll();  // "SERVERINFO..."
  // "Обновить данные" (also at every start of the broadcast): the
  // station information to every player, then StationInfoLine rebuilt.
  void UpdateStationData();

 private:
  // The row and its open connection, or null; with serverOpen, also null while the chat
  // server is closed.
  PeerConnection* ConnectionOf(quint64 rowId, bool serverOpen) const;
  QString Quality() const;

  ListenerServers& listeners_;
  BanList& bans_;
  EventReport& report_;
  OperatorPrompt& prompt_;
};

}  // namespace tw
