#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "chat/ChatOptions.h"
#include "chat/ForwardingHandlers.h"
#include "platform/Result.h"
#include "station/Observable.h"

namespace tw {

class EventReport;
class ListenerServers;
class OperatorPrompt;
class StationSettings;
class Statistics;

// The station as the hub of the listeners' chat: relays the players' public and private
// messages to every chat connection, shows them and the personal messages to the operator
// (ChatView, LastMessageLabel, the status bar), and sends the operator's own lines. It stands
// in the chat server's dispatch for "#M", "#P" and "#FDJ" and passes every other message on
// to the handlers installed before it. Main thread only; nothing here waits for a peer.
class ChatRelay : public QObject, public ForwardingHandlers {
  Q_OBJECT
 public:
  // Installs itself in the listener servers' dispatch; the destructor puts the previous
  // handlers back.
  ChatRelay(ListenerServers& listeners, const StationSettings& settings, EventReport& report,
            OperatorPrompt& prompt, Statistics& stats, QObject* parent = nullptr);
  ~ChatRelay() override;

  // The chat view holds at most the newest kViewLines; a flood of messages never grows the
  // station. Past the bound the oldest kViewDropBatch go at once.
  static constexpr int kViewLines = 5000;
  static constexpr int kViewDropBatch = 500;
  // Characters the view holds at most: a listener's line can be a whole read (16 KiB), and
  // 5,000 of them would hold 160 MB. Past it the oldest lines go too, a batch at most.
  static constexpr qsizetype kViewChars = 4 * 1024 * 1024;

  ChatOptions Options;

  // HTMLabel1: the last incoming message, before smiley replacement.
  Observable<QString> LastMessageLabel{
      QStringLiteral("Тут отображается <B>последнее</B> входящее сообщение")};
  // The private message panel (Panel12) is shown.
  Observable<bool> PrivatePanelVisible{false};
  Observable<QString> PrivateRecipient;   // the nick the private panel writes to
  Observable<quint64> SelectedClient{0};  // the listener row (its Id) the private panel is for
  Observable<QString> StatusChat;         // StatusBar1, second section (50 px)

  // HTMListBox1: one mini-HTML line per chat event, newest last (at most kViewLines).
  const QStringList& ChatView() const { return view_; }

  // The dispatch's calls.
  bool ChatMessage(PeerConnection& c, QString& t) override;
  void PrivateMessage(PeerConnection& c, QString& t) override;
  bool ChatMessageArcp1(PeerConnection& c, QString& t) override;
  void OperatorMessage(PeerConnection& c, QString& t) override;

  // The operator's commands; text is the input box's text. The shell empties the box.
  void SendOperatorMessage(const QString& text);  // "Отправить", Enter
  void SendStationLine(const QString& text);      // "STATION"
  // "Отправить с ником": colour is ColorConvert's six digits (ARCP2 only uses them).
  void SendWithNick(const QString& nick, const QString& colour, const QString& text);
  // Opens the private message panel for a listener row; false (nothing happens) without one.
  bool OpenPrivateMessage(quint64 rowId);
  // The panel's send button, with the text of its field.
  void SendPrivateMessage(const QString& text);

  // "Очистить" of the chat view (local only).
  void ClearView();
  // "Сохранить чат": asks for a file and writes every line as mini-HTML text. Cancelled: ok.
  Result SaveChat();
  // "Скопировать сообщение" and "(HTML)": a line's text for the clipboard; empty for no line.
  QString CopyMessage(int line, bool html) const;
  // "#DEL" + the number field + "|" and "#CLRCH", to every service connection.
  void DeleteLineInPlayersChat();
  void ClearPlayersChat();

  // The colour list's choice as six upper-case hexadecimal digits, red, green, blue.
  static QString ColorConvert(int red, int green, int blue);

 signals:
  void LineAdded(const QString& line);
  // The first n lines of the view were dropped (after a LineAdded).
  void OldestLinesDropped(int n);
  void ViewCleared();

 private:
  void AddLine(const QString& line);
  void RefuseWhileChatOff(PeerConnection& c, const QString& sender, const QString& message);
  void ShowInStatusBar(const QString& text);

  ListenerServers& listeners_;
  const StationSettings& settings_;
  EventReport& report_;
  OperatorPrompt& prompt_;
  Statistics& stats_;
  ListenerHandlers& previous_;
  QStringList view_;
  qsizetype viewChars_ = 0;  // of every line in view_
};

}  // namespace tw
