/*
 * Builds the Russian entry texts of the event report by joining fixed phrases with the arguments.
 * The builders keep no state and depend on no order of calls; a caller gets a finished string
 * without the time. Text that may be long goes through Quoted, which limits its length, and text
 * that may hold line breaks goes through OneLine. Where both apply, OneLine runs first, so the
 * limit counts the characters that are really shown. The other arguments are inserted just as they
 * come.
 */
#include "report/ReportText.h"

namespace tw {

using namespace Qt::StringLiterals;

QString ReportText::TrackAdded(const QString& path) {
  return u"Добавление трека \""_s + path + u"\" в таблицу"_s;
}

QString ReportText::PlaylistSorted() {
  return u"Сортировка трансляции"_s;
}

QString ReportText::FileNotFound(const QString& path) {
  return u"Файл не найден \""_s + path + u"\""_s;
}

QString ReportText::FileMissingInCheck(const QString& path) {
  return u"Файл \""_s + path + u"\" не найден."_s;
}

QString ReportText::PlaylistLoaded() {
  return u"Загрузка трансляции в таблицу"_s;
}

QString ReportText::ClientConnected(const QString& address) {
  return u"Подключение клиента ("_s + address + u")"_s;
}

// The nick and the first field are shortened separately, so one overlong value does not use up the
// room of the other, and each can end in its own "…". The address is inserted whole.
QString ReportText::ClientIdentified(const QString& nick, const QString& address,
                                     const QString& firstField) {
  return u"Подключение клиента \""_s + Quoted(nick) + u"\" ("_s + address + u") ["_s +
         Quoted(firstField) + u"]"_s;
}

QString ReportText::ClientDisconnected(const QString& address) {
  return u"Отключение клиента ("_s + address + u")"_s;
}

QString ReportText::ClientError(const QString& address, int errorCode) {
  return u"Ошибка клиента ("_s + address + u") ["_s + QString::number(errorCode) + u"]"_s;
}

// Nick and text each have their own limit of kMaxQuoted, so an endless message still leaves the
// nick and address in front of it readable.
QString ReportText::RefusedMessage(const QString& nick, const QString& address,
                                   const QString& text) {
  return u"MSG(!) ("_s + Quoted(nick) + u") ["_s + address + u"] "_s + Quoted(text);
}

QString ReportText::ListenersChanged() {
  return u"Изменение радиослушателей"_s;
}

// Only the rating is shortened; the address and the path appear in full.
QString ReportText::TrackRated(const QString& address, const QString& path, const QString& rating) {
  return u"MSG(!) Пользователь ["_s + address + u"] оценил \""_s + path + u"\" на "_s +
         Quoted(rating);
}

QString ReportText::NextTrackRequest(const QString& address) {
  return u"Запрос смены трека ("_s + address + u")"_s;
}

QString ReportText::QualityRequest(const QString& address) {
  return u"Запрос смены качества ("_s + address + u")"_s;
}

QString ReportText::RadioStarted() {
  return u"Запуск радио"_s;
}

QString ReportText::RadioStopped() {
  return u"Остановка радио"_s;
}

QString ReportText::AddressUpdated(const QString& address) {
  return u"IP-адрес обновлен ("_s + address + u")."_s;
}

// The port is taken as text and inserted unchecked, so the entry shows the setting exactly as the
// caller holds it.
QString ReportText::FtpUpload(const QString& address, const QString& radioPort) {
  return u"Отправка на FTP: "_s + u"mms://"_s + address + u":"_s + radioPort;
}

QString ReportText::TrackRemoved() {
  return u"Удаление трека из трансляции"_s;
}

QString ReportText::PlaylistCleared() {
  return u"Очистка трансляции"_s;
}

QString ReportText::PlaylistShuffled() {
  return u"Случайное воспроизведение трансляции"_s;
}

QString ReportText::ClientVersion(const QString& version) {
  return u"Версия "_s + Quoted(version);
}

QString ReportText::AddedToBanList(const QString& address) {
  return u"Пользователь \""_s + address + u"\" добавлен в бан-лист"_s;
}

QString ReportText::PingTimeout(const QString& nick) {
  return u"Пользователь \""_s + Quoted(nick) + u"\" отключен по окончанию таймаута."_s;
}

// Turns the number into text and hands it to the other overload, so both forms give the same
// sentence. An int has at most 11 characters, so Quoted never shortens it.
QString ReportText::PollVote(const QString& address, int option, const QString& caption) {
  return PollVote(address, QString::number(option), caption);
}

// The option is free text here, not a checked number, hence the length limit; the caption is
// inserted in full. Option "3" gives "проголосовал за 3 вариант".
QString ReportText::PollVote(const QString& address, const QString& option,
                             const QString& caption) {
  return u"Пользователь ("_s + address + u") проголосовал за "_s + Quoted(option) +
         u" вариант ("_s + caption + u")"_s;
}

// The tag is shortened like other quoted text, while the address stays whole so that the entry
// shows which one was turned down.
QString ReportText::AdminCommandRefused(const QString& tag, const QString& address) {
  return u"Команда "_s + Quoted(tag) + u" от ("_s + address +
         u") отклонена: адреса нет в списке администраторов"_s;
}

QString ReportText::FileCheckStarted() {
  return u"Запуск проверки."_s;
}

QString ReportText::FileCheckFinished() {
  return u"Проверка завершена."_s;
}

QString ReportText::ForcedStart(int count) {
  return u"Принудительный запуск ["_s + QString::number(count) + u"]"_s;
}

QString ReportText::InvalidAudioFile() {
  return u"Некорректный аудиофайл"_s;
}

// Line breaks are replaced before the cut: a CR LF pair shrinks to one blank, so a path is
// measured by what the entry will show.
QString ReportText::DeadAirSkipped(int seconds, const QString& path) {
  return u"Тишина в эфире "_s + QString::number(seconds) + u" с: пропущен трек \""_s +
         Quoted(OneLine(path)) + u"\""_s;
}

// The sentence says that a skip already took place within the last minute. Nothing here checks
// that, so call it only when the caller has established it.
QString ReportText::DeadAir(int seconds) {
  return u"Тишина в эфире "_s + QString::number(seconds) +
         u" с: трек не пропущен, пропуск уже был в последнюю минуту"_s;
}

QString ReportText::StreamError(const QString& message) {
  return u"Error: "_s + message;
}

QString ReportText::SocketError(const QString& address) {
  return u"Socket Error ("_s + address + u")"_s;
}

QString ReportText::IcqConnected() {
  return u"ICQ: Подключено"_s;
}

QString ReportText::IcqDisconnected() {
  return u"ICQ: Отключено"_s;
}

QString ReportText::IcqError(const QString& message) {
  return u"ICQ: Error ("_s + Quoted(message) + u")"_s;
}

QString ReportText::IcqConnectFailed() {
  return u"ICQ: Ошибка подключения"_s;
}

// The place is put on one line but not shortened, so host, port and mount stay complete.
QString ReportText::IcecastConnected(const QString& where) {
  return u"Icecast: подключено к "_s + OneLine(where);
}

QString ReportText::IcecastLost(const QString& reason) {
  return u"Icecast: соединение потеряно ("_s + Quoted(OneLine(reason)) + u")"_s;
}

QString ReportText::IcecastRefused(const QString& reason) {
  return u"Icecast: сервер отказал: "_s + Quoted(OneLine(reason));
}

// The two arguments are treated differently: the place keeps its full length, the reason is put on
// one line and then limited.
QString ReportText::IcecastUnreachable(const QString& where, const QString& reason) {
  return u"Icecast: нет соединения с "_s + OneLine(where) + u" ("_s + Quoted(OneLine(reason)) +
         u")"_s;
}

QString ReportText::IcecastSettingsError(const QString& problem) {
  return u"Icecast: ошибка настроек: "_s + OneLine(problem);
}

QString ReportText::IcecastDisconnected() {
  return u"Icecast: отключено"_s;
}

// The entry is carried over unchanged, so parts that were shortened when it was built are not cut
// a second time.
QString ReportText::Repeated(const QString& entry, int count) {
  return entry + u" … повторено "_s + QString::number(count) + u" раз"_s;
}

// The limit counts UTF-16 units, not visible characters. A text of 256 units comes back unchanged;
// one of 257 becomes its first 256 units plus "…", so the result is never longer than 257.
QString ReportText::Quoted(const QString& text) {
  if (text.size() <= kMaxQuoted) {
    return text;
  }
  qsizetype cut = kMaxQuoted;
  // A character outside the basic plane takes two units. If the unit at index 255 is the first
  // half of such a pair, the cut moves to 255 and drops the pair whole. The index is valid because
  // the text is known to be longer than the limit.
  if (text.at(cut - 1).isHighSurrogate()) {
    --cut;  // never half of a character
  }
  return text.left(cut) + u'…';
}

// Texts from outside (nicks, chat, error messages) may hold line breaks; the report keeps one
// entry per line, in the view and in the saved file alike, so each break becomes one blank.
QString ReportText::OneLine(const QString& text) {
  QString out;
  // The result never outgrows the input, since each unit adds at most one, so this one allocation
  // is enough.
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    switch (c.unicode()) {
      case u'\r':
        // Skipping the LF makes the pair a single blank: "a\r\nb" becomes "a b", while "a\n\rb"
        // gets two blanks. The bounds test comes first because a CR may be the last character.
        if (i + 1 < text.size() && text.at(i + 1) == u'\n') {
          ++i;
        }
        out += u' ';
        break;
      case u'\n':
      case 0x0085:  // next line
      case 0x2028:  // line separator
      case 0x2029:  // paragraph separator
        out += u' ';
        break;
      // Surrogate halves land here and are copied one after the other, so characters of two units
      // survive intact.
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace tw
