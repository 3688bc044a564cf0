/*
 * Turns the operator's commands into messages for players or changes to the listener and ban
 * lists. Commands on one listener start from a row Id: those that only send or close get the
 * connection through ConnectionOf, while those that work on the row's own data look it up
 * themselves. Texts are built by Arcp and sent through the chat server, and nothing waits for an
 * answer. Commands to everyone go straight to the chat server's SendToAll.
 */
#include "chat/OperatorActions.h"

#include "banlist/BanList.h"
#include "chat/Arcp.h"
#include "chat/ListenerServers.h"
#include "report/EventReport.h"
#include "report/ReportText.h"
#include "station/OperatorPrompt.h"

namespace tw {

using namespace Qt::StringLiterals;

OperatorActions::OperatorActions(ListenerServers& listeners, BanList& bans, EventReport& report,
                                 OperatorPrompt& prompt)
    : listeners_(listeners), bans_(bans), report_(report), prompt_(prompt) {}

// Null has three causes here: the closed server when serverOpen is set, no such row, or a row
// whose connection is gone. Callers treat them alike and do nothing.
PeerConnection* OperatorActions::ConnectionOf(quint64 rowId, bool serverOpen) const {
  if (serverOpen && !listeners_.Chat().IsOpen()) {
    return nullptr;
  }
  const ListenerConnection* row = rowId == 0 ? nullptr : listeners_.List().Find(rowId);
  return row ? row->Connection.data() : nullptr;
}

void OperatorActions::Disconnect(quint64 rowId) {
  if (PeerConnection* c = ConnectionOf(rowId, true)) {
    listeners_.Chat().CloseConnection(*c);  // its close handling removes the row
  }
}

void OperatorActions::StopListening(quint64 rowId) {
  if (PeerConnection* c = ConnectionOf(rowId, true)) {
    listeners_.Chat().SendTo(*c, Arcp::StopListening());
  }
}

void OperatorActions::Warn(quint64 rowId) {
  if (PeerConnection* c = ConnectionOf(rowId, true)) {
    listeners_.Chat().SendTo(*c, Arcp::Warning(listeners_.Options.Notices.NoticeWarning));
  }
}

void OperatorActions::Ban(quint64 rowId) {
  // Tells the player only: refusal comes from the ban list at the next connection.
  if (PeerConnection* c = ConnectionOf(rowId, true)) {
    listeners_.Chat().SendTo(*c, Arcp::BanTag(listeners_.Options.Ban.Get()));
  }
}

void OperatorActions::Unban(quint64 rowId) {
  if (PeerConnection* c = ConnectionOf(rowId, true)) {
    listeners_.Chat().SendTo(*c, Arcp::Unban());
  }
}

// Needs only the row, not a connection, so an address can be added with the chat server closed.
// The listener stays connected.
void OperatorActions::AddToBanList(quint64 rowId) {
  const ListenerConnection* row = rowId == 0 ? nullptr : listeners_.List().Find(rowId);
  if (!row) {
    return;
  }
  const QString address = row->Address;
  BanList& bans = bans_;
  bans.Append({address, bans.Now(), BanList::NoReason()});
  report_.Add(ReportCategory::AddedToBanList, ReportText::AddedToBanList(address));
}

// Passes false, so the server's state is not checked; a send on a closed connection does nothing
// anyway.
void OperatorActions::QueryVersion(quint64 rowId) {
  if (PeerConnection* c = ConnectionOf(rowId, false)) {
    listeners_.Chat().SendTo(*c, Arcp::QueryVersion());
  }
}

void OperatorActions::ChangeNick(quint64 rowId) {
  const ListenerConnection* row = rowId == 0 ? nullptr : listeners_.List().Find(rowId);
  if (!row) {
    return;
  }
  QString nick = row->Nick;
  const bool confirmed = prompt_.InputText(u"Смена ника пользователя"_s, u"Введите ник:"_s, nick);
  // The dialog served the network while it was open: the row may have gone with its
  // listener, and then nothing changes and nothing is sent.
  row = listeners_.List().Find(rowId);
  if (!row) {
    return;
  }
  // May be null while the row still exists; the new nick is then stored and nothing is sent.
  PeerConnection* c = row->Connection.data();
  if (confirmed) {
    listeners_.List().SetNick(rowId, nick);
  } else {
    // On cancel the row's present nick replaces whatever the dialog left, since it may have
    // changed meanwhile. It is still sent below.
    nick = row->Nick;
  }
  if (c) {
    listeners_.Chat().SendTo(*c, Arcp::SetNick(nick));
  }
}

// Reads the three option fields at each call, so an edit takes effect with the next send.
QString OperatorActions::Quality() const {
  return Arcp::Buffering(Options.FramesInBuffer, Options.PlayerLatency, Options.PollingInterval);
}

void OperatorActions::SendQuality(quint64 rowId) {
  if (PeerConnection* c = ConnectionOf(rowId, false)) {
    listeners_.Chat().SendTo(*c, Quality());
  }
}

void OperatorActions::RemoveFromList(quint64 rowId) {
  if (rowId != 0) {
    listeners_.List().Remove(rowId);
  }
}

QString OperatorActions::Copy(quint64 rowId, Field field) const {
  const ListenerConnection* row = rowId == 0 ? nullptr : listeners_.List().Find(rowId);
  if (!row) {
    return QString();
  }
  switch (field) {
    case Field::Nick:
      return row->Nick;
    case Field::Version:
      return row->Version;
    case Field::Address:
      return row->Address;
    case Field::Colour:
      return row->Colour;
    case Field::PingCounter:
      return row->PingCounter;
  }
  // Reached only by a value outside the enumerators.
  return QString();
}

void OperatorActions::SendQualityToAll() {
  if (listeners_.Chat().ConnectionCount() > 0) {
    listeners_.Chat().SendToAll(Quality());
  }
}

// The field holds seconds and the message takes the value times 1000: the initial 180 goes out as
// 180000.
void OperatorActions::SendRestartNotice() {
  listeners_.Chat().SendToAll(
      Arcp::Restart(Options.RestartSeconds.Get() * 1000, Options.RestartReason));
}

void OperatorActions::DisconnectAll() {
  // The players stop listening themselves; the station closes nothing.
  if (listeners_.Chat().ConnectionCount() > 0) {
    listeners_.Chat().SendToAll(Arcp::StopListening());
  }
}

void OperatorActions::SendStationInfoToAll() {
  listeners_.Chat().SendToAll(Arcp::StationInfoHtml(listeners_.StationData()));
}

// Connected players get the HTML form now; StationInfoLine is what later arrivals are sent.
// VotingAvailable enters only that line.
void OperatorActions::UpdateStationData() {
  SendStationInfoToAll();
  listeners_.StationInfoLine.Set(
      Arcp::StationInfoLine(listeners_.StationData(), Options.VotingAvailable.Get()));
}

}  // namespace tw
