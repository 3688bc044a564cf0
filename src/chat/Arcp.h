#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "banlist/BanKind.h"
#include "chat/ChatDialect.h"
#include "chat/NowPlayingTrack.h"

namespace tw {

// The ARCP wire format: field extraction and a builder for every message the station sends.
// A message is one text sent with one send call: no terminator, no length, no escaping.
// Builders return the text; Wire() gives its Windows-1251 bytes.
class Arcp {
 public:
  // The station's data fields that the station information carries.
  struct StationData {
    QString name;
    QString description;
    QString link;
    QString version;
  };

  // Takes the text before the first "|" of rest and removes it together with the "|". A rest
  // without "|" yields an empty field and stays as it is.
  static QString SplitField(QString& rest);

  // The bytes that go on the wire for a message text.
  static QByteArray Wire(const QString& message);

  // The version both "Версия ПО" and "Версия радио" show.
  static QString SoftwareVersion();

  // Station information.
  static QString StationInfoHtml(const StationData& station);
  static QString StationInfoLine(const StationData& station, bool votingAvailable);
  // The now-playing record: tag, then the five tags and the length, each ended by "|"; the
  // rating follows only on the service port.
  static QString NowPlayingRecord(const QString& tag, const NowPlayingTrack& track,
                                  bool withRating);

  // Connection, handshake and identification.
  static QString Stp1();
  static QString BanTag(BanKind kind);
  static QString BannedNotice(const QString& noticeBanned);
  static QString Unban();
  static QString LastMessage(const QString& lastChatMessage);
  static QString HandshakeAccepted(const QString& stationInfoLine);
  static QString HandshakeRefusedNotice();
  static QString HandshakeRefused();
  static QString NickTaken(const QString& nick);
  static QString ContactList(const QStringList& nicks);
  static QString UserJoined(const QString& nick);
  static QString UserLeft(const QString& nick);

  // Chat relay and the operator's chat.
  static QString ChatRelay(ChatDialect dialect, const QString& nick, const QString& message,
                           const QString& colourRest);
  static QString EmptyMessageNotice(ChatDialect dialect, const QString& stationNick,
                                    const QString& noticeEmptyMessage);
  static QString ChatDisabledNotice(ChatDialect dialect, const QString& noticeChatDisabled);
  static QString OperatorChat(ChatDialect dialect, const QString& nick, const QString& text,
                              const QString& colour);
  static QString PrivateRelay(const QString& sender, const QString& recipient,
                              const QString& message, const QString& colourRest);
  static QString OperatorPrivate(ChatDialect dialect, const QString& operatorNick,
                                 const QString& recipient, const QString& text);
  static QString DjMessage(const QString& operatorNick, const QString& text);
  static QString Announcement(const QString& text);

  // Operator actions.
  static QString Warning(const QString& noticeWarning);
  static QString SetNick(const QString& nick);
  static QString QueryVersion();
  static QString StopListening();
  static QString Restart(int milliseconds, const QString& reason);
  static QString Buffering(const QString& frames, const QString& latency, const QString& interval);

  // News.
  static QString News(const QString& newsLine);
  static QString LastNews(const QString& lastNewsText, const QString& newsBuild);
  static QString LastNewsAnswer(const QString& lastNewsText);

  // The service port.
  static QString Count(int count);
  static QString TrackVote(const QString& rating);
  static QString PingTimedOut(const QString& address);
  static QString DeleteLine(int line);
  static QString ClearChat();
  static QString Poll(ChatDialect dialect, const QString& title, const QStringList& options);
  static QString PollResults(const std::vector<std::pair<QString, int>>& counts);
};

}  // namespace tw
