#include "chat/ChatRelay.h"

#include <algorithm>

#include "chat/Arcp.h"
#include "chat/ListenerServers.h"
#include "chat/MiniHtmlSanitizer.h"
#include "chat/Smileys.h"
#include "platform/text/LineFile.h"
#include "platform/text/TextToInt.h"
#include "report/EventReport.h"
#include "report/ReportText.h"
#include "settings/StationSettings.h"
#include "station/OperatorPrompt.h"
#include "station/Statistics.h"

namespace tw {

using namespace Qt::StringLiterals;

ChatRelay::ChatRelay(ListenerServers& listeners, const StationSettings& settings,
                     EventReport& report, OperatorPrompt& prompt, Statistics& stats,
                     QObject* parent)
    : QObject(parent),
      ForwardingHandlers(listeners.Handlers()),
      listeners_(listeners),
      settings_(settings),
      report_(report),
      prompt_(prompt),
      stats_(stats),
      previous_(listeners.Handlers()) {
  listeners_.SetHandlers(this);
}

ChatRelay::~ChatRelay() {
  if (&listeners_.Handlers() == this) {
    listeners_.SetHandlers(&previous_);
  }
}

void ChatRelay::RefuseWhileChatOff(PeerConnection& c, const QString& sender,
                                   const QString& message) {
  report_.Add(ReportCategory::IncomingMessage,
              ReportText::RefusedMessage(sender, c.Address(), message));
  listeners_.Chat().SendTo(c,
                           Arcp::ChatDisabledNotice(listeners_.Options.Dialect.Get(),
                                                    listeners_.Options.Notices.NoticeChatDisabled));
}

bool ChatRelay::ChatMessage(PeerConnection& c, QString& t) {
  const StationSettings& settings = settings_;
  t.remove(0, 2);
  const QString nick = Arcp::SplitField(t);
  QString message = Arcp::SplitField(t);
  if (!settings.Chat.Enable.Get()) {
    RefuseWhileChatOff(c, nick, message);
    return false;
  }
  const QString colour = t;   // the whole rest, with or without its closing "|"
  ++stats_.ChatMessageCount;  // counted before the empty test
  if (!settings.General.UseHTMLTags.Get()) {
    message = MiniHtmlSanitizer::PlainText(message);
  }
  if (settings.Radio.NoEmptyMessages.Get() && message.isEmpty()) {
    listeners_.Chat().SendTo(
        c, Arcp::EmptyMessageNotice(ChatDialect::Arcp2, Options.StationNick,
                                    listeners_.Options.Notices.NoticeEmptyMessage));
    return true;
  }
  listeners_.Chat().SendToAll(Arcp::ChatRelay(ChatDialect::Arcp2, nick, message, colour));
  const QString head = report_.CurTime() + u"<b><font color=\"#"_s + colour + u"\">"_s + nick +
                       u"</b></font> ("_s + c.Address() + u"): "_s;
  LastMessageLabel.Set(head + message);
  const QString shown = Smileys::ReplaceSmileys(message, Smileys::Table::Chat);
  AddLine(head + shown);
  listeners_.LastChatMessage.Set(message);
  ShowInStatusBar(nick + u": "_s + shown);
  return false;
}

void ChatRelay::PrivateMessage(PeerConnection& c, QString& t) {
  const StationSettings& settings = settings_;
  t.remove(0, 2);
  const QString sender = Arcp::SplitField(t);
  const QString recipient = Arcp::SplitField(t);
  QString message = Arcp::SplitField(t);
  if (!settings.Chat.Enable.Get()) {
    RefuseWhileChatOff(c, sender, message);
    return;
  }
  const QString colour = t;
  if (!settings.General.UseHTMLTags.Get()) {
    message = MiniHtmlSanitizer::PlainText(message);
  }
  // Empty private messages are neither refused nor counted; the players decide who shows it.
  listeners_.Chat().SendToAll(Arcp::PrivateRelay(sender, recipient, message, colour));
  const QString head = report_.CurTime() + u"<b><font color=\"#"_s + colour + u"\">"_s + sender +
                       u"</b></font> (для <b>"_s + recipient + u"</b>) ["_s + c.Address() +
                       u"]: "_s;
  LastMessageLabel.Set(head + message);
  const QString shown = Smileys::ReplaceSmileys(message, Smileys::Table::Chat);
  AddLine(head + shown);
  listeners_.LastChatMessage.Set(message);
  ShowInStatusBar(sender + u": "_s + shown);
}

bool ChatRelay::ChatMessageArcp1(PeerConnection& c, QString& t) {
  const StationSettings& settings = settings_;
  t.remove(0, 2);
  const QString nick = Arcp::SplitField(t);
  QString message = t;  // the whole rest; it may hold "|"
  if (!settings.Chat.Enable.Get()) {
    RefuseWhileChatOff(c, nick, message);
    return false;
  }
  if (!settings.General.UseHTMLTags.Get()) {
    message = MiniHtmlSanitizer::PlainText(message);
  }
  if (settings.Radio.NoEmptyMessages.Get() && message.isEmpty()) {
    listeners_.Chat().SendTo(
        c, Arcp::EmptyMessageNotice(ChatDialect::Arcp1, Options.StationNick,
                                    listeners_.Options.Notices.NoticeEmptyMessage));
    return true;
  }
  listeners_.Chat().SendToAll(Arcp::ChatRelay(ChatDialect::Arcp1, nick, message, QString()));
  // ARCP1 lines carry no colour and no smileys, and are not counted.
  const QString line =
      report_.CurTime() + u"<b>"_s + nick + u"</b> ("_s + c.Address() + u"): "_s + message;
  LastMessageLabel.Set(line);
  AddLine(line);
  listeners_.LastChatMessage.Set(message);
  ShowInStatusBar(nick + u": "_s + message);
  return false;
}

void ChatRelay::OperatorMessage(PeerConnection& c, QString& t) {
  // Shown whatever the chat and HTML switches say; nothing relayed, answered or counted.
  t.remove(0, 4);
  const QString nick = Arcp::SplitField(t);
  const QString& message = t;
  const QString head =
      report_.CurTime() + u"<b>"_s + nick + u"</b> [персональное] ("_s + c.Address() + u"): "_s;
  LastMessageLabel.Set(head + message);
  AddLine(head + Smileys::ReplaceSmileys(message, Smileys::Table::Station));
}

void ChatRelay::SendOperatorMessage(const QString& text) {
  const QString& nick = settings_.Radio.MyNick.Get();
  listeners_.Chat().SendToAll(Arcp::DjMessage(nick, text));
  AddLine(report_.CurTime() + u"<b><font color=\"clGreen\">"_s + nick + u"</font></b>: "_s +
          Smileys::ReplaceSmileys(text, Smileys::Table::Station));
  listeners_.LastChatMessage.Set(text);
}

void ChatRelay::SendStationLine(const QString& text) {
  listeners_.Chat().SendToAll(Arcp::Announcement(text));
  AddLine(report_.CurTime() + u"<b><u>STATION</u></b>: "_s +
          Smileys::ReplaceSmileys(text, Smileys::Table::Station));
  listeners_.LastChatMessage.Set(text);
}

void ChatRelay::SendWithNick(const QString& nick, const QString& colour, const QString& text) {
  const ChatDialect dialect = listeners_.Options.Dialect.Get();
  listeners_.Chat().SendToAll(Arcp::OperatorChat(dialect, nick, text, colour));
  const QString shown =
      dialect == ChatDialect::Arcp2 ? Smileys::ReplaceSmileys(text, Smileys::Table::Station) : text;
  AddLine(report_.CurTime() + u"<b><font color=\"clGray\">"_s + nick + u"</font></b>: "_s + shown);
  listeners_.LastChatMessage.Set(text);
}

bool ChatRelay::OpenPrivateMessage(quint64 rowId) {
  const ListenerConnection* row = rowId != 0 ? listeners_.List().Find(rowId) : nullptr;
  if (row == nullptr) {
    return false;
  }
  SelectedClient.Set(rowId);
  PrivateRecipient.Set(row->Nick);
  PrivatePanelVisible.Set(true);
  return true;
}

void ChatRelay::SendPrivateMessage(const QString& text) {
  if (!text.isEmpty()) {
    const QString& operatorNick = settings_.Radio.MyNick.Get();
    // The row chosen when the panel opened; if it has gone since, nothing is sent.
    const ListenerConnection* row = listeners_.List().Find(SelectedClient.Get());
    if (row && row->Connection) {
      listeners_.Chat().SendTo(
          *row->Connection,
          Arcp::OperatorPrivate(listeners_.Options.Dialect.Get(), operatorNick, row->Nick, text));
    }
    AddLine(report_.CurTime() + u"<b><font color=\"clGreen\">"_s + operatorNick +
            u"</font></b> (личное): "_s + text);
  }
  if (Options.HidePrivatePanel.Get()) {
    PrivatePanelVisible.Set(false);
  }
}

void ChatRelay::ClearView() {
  view_.clear();
  // The count must fall with the lines, or AddLine would take an empty view for a full one and
  // drop lines early.
  viewChars_ = 0;
  emit ViewCleared();
}

Result ChatRelay::SaveChat() {
  const QString path =
      prompt_.SaveFileName(u"Сохранить чат"_s, u"Текстовый документ (*.txt)"_s, u"txt"_s);
  if (path.isEmpty()) {
    return Result::Ok();
  }
  const Result written = LineFile::Write(path, view_);
  if (!written) {
    prompt_.FailureBox(written.error());
  }
  return written;
}

QString ChatRelay::CopyMessage(int line, bool html) const {
  if (line < 0 || line >= view_.size()) {
    return QString();
  }
  return html ? view_[line] : MiniHtmlSanitizer::PlainText(view_[line]);
}

void ChatRelay::DeleteLineInPlayersChat() {
  listeners_.Service().SendToAll(Arcp::DeleteLine(TextToInt(Options.DeleteLineNumber.Get())));
}

void ChatRelay::ClearPlayersChat() {
  listeners_.Service().SendToAll(Arcp::ClearChat());
}

QString ChatRelay::ColorConvert(int red, int green, int blue) {
  // Only the low byte of each value counts, padded to two digits: 255, 8, 0 gives "FF0800", and a
  // value of 256 gives "00".
  const auto hex = [](int v) { return QString::number(v & 0xFF, 16).rightJustified(2, u'0'); };
  return (hex(red) + hex(green) + hex(blue)).toUpper();
}

void ChatRelay::AddLine(const QString& line) {
  view_.append(line);
  viewChars_ += line.size();
  emit LineAdded(line);
  // The 5,001st line takes 500 with it and leaves 4,501. A single line over the character bound
  // gives a drop of 0, and the signal still goes out with 0.
  if (view_.size() > kViewLines || viewChars_ > kViewChars) {
    // The oldest lines go a batch at a time, so the view lays its lines out anew only once a
    // batch, never at every line; the newest line always stays.
    const qsizetype drop = std::min<qsizetype>(kViewDropBatch, view_.size() - 1);
    // Lengths are subtracted while the lines still exist; viewChars_ must equal the sum of those
    // that stay.
    for (qsizetype i = 0; i < drop; ++i) {
      viewChars_ -= view_[i].size();
    }
    view_.remove(0, drop);
    emit OldestLinesDropped(int(drop));
  }
}

void ChatRelay::ShowInStatusBar(const QString& text) {
  if (Options.IncomingToStatusBar.Get()) {
    StatusChat.Set(text);
  }
}

}  // namespace tw
