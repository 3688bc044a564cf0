/*
 * Composes the messages of the chat protocol as text: a tag, then fields that mostly end in '|'.
 * The builders keep no state and send nothing; a caller picks one, passes the result through Wire
 * and transmits the bytes itself. Where two dialects exist, the ChatDialect argument selects the
 * layout, and Arcp1 has the shorter chat forms, without a colour.
 */
#include "chat/Arcp.h"

#include "platform/text/Cp1251.h"
#include "platform/text/TakeField.h"

namespace tw {

using namespace Qt::StringLiterals;

QString Arcp::SplitField(QString& rest) {
  return TakeField(rest);
}

// Messages stay Unicode until here; Windows-1251 then gives one byte per character.
QByteArray Arcp::Wire(const QString& message) {
  return Cp1251::Encode(message);
}

QString Arcp::SoftwareVersion() {
  return u"0.7"_s;
}

// The software and the radio version both come from SoftwareVersion; only the station version is
// taken from the data. The text has no closing '|'.
QString Arcp::StationInfoHtml(const StationData& s) {
  return u"SERVERINFOНазвание: <b>"_s + s.name + u"</b><br>Описание: <i>"_s + s.description +
         u"</i><br>Ссылка: <u>"_s + s.link + u"</u>"_s + u"<br>Версия станции: "_s + s.version +
         u"<br>Версия ПО: "_s + SoftwareVersion() + u"<br>Версия радио: "_s + SoftwareVersion();
}

// Ends in '|' already, as in "name|description|link|version|T|", so HandshakeAccepted can append
// it without adding a separator.
QString Arcp::StationInfoLine(const StationData& s, bool votingAvailable) {
  return s.name + u'|' + s.description + u'|' + s.link + u'|' + s.version + u'|' +
         (votingAvailable ? u'T' : u'F') + u'|';
}

// The caller supplies the tag, so one layout serves several messages. An empty field still writes
// its '|', which keeps the later fields in place: without album and year the record reads
// "artist|title|||genre|length|" after the tag. The rating, when asked for, is a seventh field at
// the end.
QString Arcp::NowPlayingRecord(const QString& tag, const NowPlayingTrack& t, bool withRating) {
  QString record = tag + t.artist + u'|' + t.title + u'|' + t.album + u'|' + t.year + u'|' +
                   t.genre + u'|' + t.length + u'|';
  if (withRating) {
    record += t.rating + u'|';
  }
  return record;
}

QString Arcp::Stp1() {
  return u"#STP1"_s;
}

QString Arcp::BanTag(BanKind kind) {
  switch (kind) {
    case BanKind::OneDay:
      return u"#BNDAY"_s;
    case BanKind::Forever:
      return u"#BNFRV"_s;
    // Leaves the switch for the plain tag below, which also answers for a value without a case of
    // its own.
    case BanKind::Normal:
      break;
  }
  return u"#BAN"_s;
}

QString Arcp::BannedNotice(const QString& noticeBanned) {
  return u"#MRadio|"_s + noticeBanned + u'|';
}

QString Arcp::Unban() {
  return u"#UNBAN"_s;
}

QString Arcp::LastMessage(const QString& lastChatMessage) {
  return u"#LAST"_s + lastChatMessage + u'|';
}

QString Arcp::HandshakeAccepted(const QString& stationInfoLine) {
  return u"#000T"_s + stationInfoLine;
}

QString Arcp::HandshakeRefusedNotice() {
  return u"#MВаша версия чата не поддерживается!|"_s;
}

QString Arcp::HandshakeRefused() {
  return u"#000F"_s;
}

QString Arcp::NickTaken(const QString& nick) {
  return u"#NUSD"_s + nick + u'|';
}

// Ann and Bob give "#00CLAnn|Bob|"; an empty list gives the bare tag.
QString Arcp::ContactList(const QStringList& nicks) {
  QString list = u"#00CL"_s;
  for (const QString& nick : nicks) {
    list += nick + u'|';
  }
  return list;
}

QString Arcp::UserJoined(const QString& nick) {
  return u"#NUSR"_s + nick + u'|';
}

QString Arcp::UserLeft(const QString& nick) {
  return u"#DUSR"_s + nick + u'|';
}

// The Arcp1 form ends with the message itself, with no '|' after it. In the other form colourRest
// goes out exactly as given, so a closing '|' has to be in it already; PrivateRelay, by contrast,
// adds one.
QString Arcp::ChatRelay(ChatDialect dialect, const QString& nick, const QString& message,
                        const QString& colourRest) {
  if (dialect == ChatDialect::Arcp1) {
    return u"#M"_s + nick + u'|' + message;
  }
  return u"#M"_s + nick + u'|' + message + u'|' + colourRest;
}

QString Arcp::EmptyMessageNotice(ChatDialect dialect, const QString& stationNick,
                                 const QString& noticeEmptyMessage) {
  const QString text = u"#M"_s + stationNick + u"|<b>"_s + noticeEmptyMessage + u"</b>"_s;
  // The other dialect needs the colour field that Arcp1 lacks, here a fixed one.
  return dialect == ChatDialect::Arcp1 ? text : text + u"|FF0000|"_s;
}

// Built like EmptyMessageNotice, but the sender is always "Radio" rather than the station's nick.
QString Arcp::ChatDisabledNotice(ChatDialect dialect, const QString& noticeChatDisabled) {
  const QString text = u"#MRadio|<b>"_s + noticeChatDisabled + u"</b>"_s;
  return dialect == ChatDialect::Arcp1 ? text : text + u"|FF0000|"_s;
}

// Takes a bare colour and closes the field itself, unlike ChatRelay.
QString Arcp::OperatorChat(ChatDialect dialect, const QString& nick, const QString& text,
                           const QString& colour) {
  if (dialect == ChatDialect::Arcp1) {
    return u"#M"_s + nick + u'|' + text;
  }
  return u"#M"_s + nick + u'|' + text + u'|' + colour + u'|';
}

QString Arcp::PrivateRelay(const QString& sender, const QString& recipient, const QString& message,
                           const QString& colourRest) {
  return u"#P"_s + sender + u'|' + recipient + u'|' + message + u'|' + colourRest + u'|';
}

// The Arcp1 form holds the text alone and drops both nicks, so nothing in it names the recipient:
// the caller has to choose the right connection.
QString Arcp::OperatorPrivate(ChatDialect dialect, const QString& operatorNick,
                              const QString& recipient, const QString& text) {
  if (dialect == ChatDialect::Arcp1) {
    return u"#P"_s + text;
  }
  return u"#P"_s + operatorNick + u'|' + recipient + u'|' + text + u"|FF0000|"_s;
}

QString Arcp::DjMessage(const QString& operatorNick, const QString& text) {
  return u"#DJ"_s + operatorNick + u'|' + text + u'|';
}

QString Arcp::Announcement(const QString& text) {
  return u"#00ST"_s + text + u'|';
}

QString Arcp::Warning(const QString& noticeWarning) {
  return u"#W"_s + noticeWarning + u'|';
}

QString Arcp::SetNick(const QString& nick) {
  return u"#NICK"_s + nick + u'|';
}

QString Arcp::QueryVersion() {
  return u"@QVER"_s;
}

QString Arcp::StopListening() {
  return u"#RSTP"_s;
}

QString Arcp::Restart(int milliseconds, const QString& reason) {
  // The delay comes first: 5000 and "update" give "#RSTR5000|update|".
  return u"#RSTR"_s + QString::number(milliseconds) + u'|' + reason + u'|';
}

QString Arcp::Buffering(const QString& frames, const QString& latency, const QString& interval) {
  return u"#RQLT"_s + frames + u'|' + latency + u'|' + interval + u'|';
}

QString Arcp::News(const QString& newsLine) {
  return u"NEWS"_s + newsLine + u'|';
}

QString Arcp::LastNews(const QString& lastNewsText, const QString& newsBuild) {
  return u"@SRVCFG"_s + lastNewsText + u'|' + newsBuild + u'|';
}

// Shares its tag with LastNews but leaves out the build, so a reader can tell the two apart only
// by the number of fields.
QString Arcp::LastNewsAnswer(const QString& lastNewsText) {
  return u"@SRVCFG"_s + lastNewsText + u'|';
}

QString Arcp::Count(int count) {
  return u"@COUNT"_s + QString::number(count) + u'|';
}

QString Arcp::TrackVote(const QString& rating) {
  return u"#VOTE"_s + rating + u'|';
}

QString Arcp::PingTimedOut(const QString& address) {
  return u"#PNGD"_s + address + u'|';
}

QString Arcp::DeleteLine(int line) {
  return u"#DEL"_s + QString::number(line) + u'|';
}

QString Arcp::ClearChat() {
  return u"#CLRCH"_s;
}

QString Arcp::Poll(ChatDialect dialect, const QString& title, const QStringList& options) {
  // Only the tag depends on the dialect; title and options are laid out alike, as in
  // "#POLLTitle|Yes|No|".
  QString poll = (dialect == ChatDialect::Arcp1 ? u"#POLL"_s : u"#0PLL"_s) + title + u'|';
  for (const QString& option : options) {
    poll += option + u'|';
  }
  return poll;
}

QString Arcp::PollResults(const std::vector<std::pair<QString, int>>& counts) {
  QString results = u"#0PLR"_s;
  for (const auto& [text, count] : counts) {
    results += text + u": "_s + QString::number(count) + u'|';
  }
  // One more '|' closes the whole list: Yes with 3 and No with 1 give "#0PLRYes: 3|No: 1||", and
  // no counts at all give "#0PLR|".
  return results + u'|';
}

}  // namespace tw
