/*
 * Pins the wording of the report lines that ReportText builds. The tests call the builders
 * directly with fixed arguments and compare the returned strings, so no report, clock or file
 * takes part. The first test compares whole entries, the second the replacement of line breaks,
 * and the third the length limit on text a peer sent: first in Quoted on its own, then in builders
 * that put such text into a line. A wording changed in ReportText has to be changed here as well.
 */
#include <gtest/gtest.h>

#include "report/ReportText.h"

namespace tw {
namespace {

using namespace Qt::StringLiterals;

// Every entry text against the exact line the operator reads; values are chosen so that each
// slot is visible (Cyrillic, paths with blanks, numbers of more than one digit).
TEST(ReportTextTest, EveryEntryTextIsExact) {
  const QString path = u"/music/Мой трек.mp3"_s;
  const QString ip = u"192.168.0.7"_s;
  // Each row calls its builder while the table is being initialised, so the loop below only
  // compares finished strings. The name is there to tell the rows apart in a failure message.
  const struct {
    const char* name;
    QString actual;
    QString expected;
  } cases[] = {
      {"TrackAdded", ReportText::TrackAdded(path),
       u"Добавление трека \"/music/Мой трек.mp3\" в таблицу"_s},
      {"PlaylistSorted", ReportText::PlaylistSorted(), u"Сортировка трансляции"_s},
      {"FileNotFound", ReportText::FileNotFound(path), u"Файл не найден \"/music/Мой трек.mp3\""_s},
      {"FileMissingInCheck", ReportText::FileMissingInCheck(path),
       u"Файл \"/music/Мой трек.mp3\" не найден."_s},
      {"PlaylistLoaded", ReportText::PlaylistLoaded(), u"Загрузка трансляции в таблицу"_s},
      {"ClientConnected", ReportText::ClientConnected(ip), u"Подключение клиента (192.168.0.7)"_s},
      {"ClientIdentified", ReportText::ClientIdentified(u"Вася"_s, ip, u"Sonvale 1.2"_s),
       u"Подключение клиента \"Вася\" (192.168.0.7) [Sonvale 1.2]"_s},
      {"ClientDisconnected", ReportText::ClientDisconnected(ip),
       u"Отключение клиента (192.168.0.7)"_s},
      {"ClientError", ReportText::ClientError(ip, 10054),
       u"Ошибка клиента (192.168.0.7) [10054]"_s},
      {"RefusedMessage", ReportText::RefusedMessage(u"Вася"_s, ip, u"привет всем"_s),
       u"MSG(!) (Вася) [192.168.0.7] привет всем"_s},
      {"ListenersChanged", ReportText::ListenersChanged(), u"Изменение радиослушателей"_s},
      {"TrackRated", ReportText::TrackRated(ip, path, u"5"_s),
       u"MSG(!) Пользователь [192.168.0.7] оценил \"/music/Мой трек.mp3\" на 5"_s},
      {"NextTrackRequest", ReportText::NextTrackRequest(ip), u"Запрос смены трека (192.168.0.7)"_s},
      {"QualityRequest", ReportText::QualityRequest(ip), u"Запрос смены качества (192.168.0.7)"_s},
      {"RadioStarted", ReportText::RadioStarted(), u"Запуск радио"_s},
      {"RadioStopped", ReportText::RadioStopped(), u"Остановка радио"_s},
      {"AddressUpdated", ReportText::AddressUpdated(ip), u"IP-адрес обновлен (192.168.0.7)."_s},
      {"FtpUpload", ReportText::FtpUpload(ip, u"1620"_s),
       u"Отправка на FTP: mms://192.168.0.7:1620"_s},
      {"TrackRemoved", ReportText::TrackRemoved(), u"Удаление трека из трансляции"_s},
      {"PlaylistCleared", ReportText::PlaylistCleared(), u"Очистка трансляции"_s},
      {"PlaylistShuffled", ReportText::PlaylistShuffled(),
       u"Случайное воспроизведение трансляции"_s},
      {"ClientVersion", ReportText::ClientVersion(u"2.1"_s), u"Версия 2.1"_s},
      {"AddedToBanList", ReportText::AddedToBanList(ip),
       u"Пользователь \"192.168.0.7\" добавлен в бан-лист"_s},
      {"PingTimeout", ReportText::PingTimeout(u"Вася"_s),
       u"Пользователь \"Вася\" отключен по окончанию таймаута."_s},
      {"PollVote", ReportText::PollVote(ip, 12, u"Рок"_s),
       u"Пользователь (192.168.0.7) проголосовал за 12 вариант (Рок)"_s},
      {"FileCheckStarted", ReportText::FileCheckStarted(), u"Запуск проверки."_s},
      {"FileCheckFinished", ReportText::FileCheckFinished(), u"Проверка завершена."_s},
      {"ForcedStart", ReportText::ForcedStart(10), u"Принудительный запуск [10]"_s},
      {"InvalidAudioFile", ReportText::InvalidAudioFile(), u"Некорректный аудиофайл"_s},
      {"StreamError", ReportText::StreamError(u"Нет устройства"_s), u"Error: Нет устройства"_s},
      {"SocketError", ReportText::SocketError(ip), u"Socket Error (192.168.0.7)"_s},
      {"IcqConnected", ReportText::IcqConnected(), u"ICQ: Подключено"_s},
      {"IcqDisconnected", ReportText::IcqDisconnected(), u"ICQ: Отключено"_s},
      {"IcqError", ReportText::IcqError(u"Rate limit"_s), u"ICQ: Error (Rate limit)"_s},
      {"IcqConnectFailed", ReportText::IcqConnectFailed(), u"ICQ: Ошибка подключения"_s},
  };
  // A mismatch does not end the loop, so one run reports each entry whose wording has slipped.
  for (const auto& c : cases) {
    EXPECT_EQ(c.actual, c.expected) << c.name;
  }
}

// A CR LF pair counts as one break and gives one blank, while two LF in a row are two breaks and
// give two blanks: runs are not collapsed. The Unicode line separator U+2028 counts as a break
// too, and text without breaks comes back unchanged.
TEST(ReportTextTest, OneLineTurnsEachBreakIntoOneBlank) {
  EXPECT_EQ(ReportText::OneLine(u"a\r\nb\nc\rd\u2028e"_s), u"a b c d e"_s);
  EXPECT_EQ(ReportText::OneLine(u"\n\n"_s), u"  "_s);
  EXPECT_EQ(ReportText::OneLine(u"без переноса"_s), u"без переноса"_s);
}

// What a peer sent is quoted up to 256 characters, wherever a line quotes it; a character is
// never cut in half.
TEST(ReportTextTest, APeersTextIsQuotedUpTo256Characters) {
  // The limit counts UTF-16 units, not bytes: this string is 256 units long, though it would take
  // 512 bytes in UTF-8, and still passes uncut.
  const QString at256 = QString(256, u'я');
  const QString over = at256 + u"лишнее"_s;
  // The emoji takes two units, 256 and 257. A plain cut at 256 would keep half of the pair, so the
  // whole emoji goes and 255 letters remain before the ellipsis.
  const QString pairAtTheCut = QString(255, u'a') + u"😀"_s;  // the 256th is a high surrogate
  const struct {
    const char* what;
    QString text;
    // The ellipsis comes on top of the limit, so a cut text can be 257 units long. It appears only
    // when something was cut: the row of exactly 256 has none.
    QString quoted;
  } cases[] = {
      {"short", u"5"_s, u"5"_s},
      {"exactly 256", at256, at256},
      {"longer", over, at256 + u'…'},
      {"a character across the cut", pairAtTheCut + u'x', QString(255, u'a') + u'…'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReportText::Quoted(c.text), c.quoted);
  }
  const QString path = QString(300, u'p');  // the station's own text is never cut
  // One line carries both kinds of text: the path of 300 characters must stay whole while the vote
  // after it is cut.
  const QString rated = ReportText::TrackRated(u"10.0.0.1"_s, path, over);
  EXPECT_TRUE(rated.contains(path));
  EXPECT_TRUE(rated.endsWith(u"\" на "_s + at256 + u'…')) << rated.toStdString();
  // Some of these builders get the long text in two slots. The first check below fails if either
  // slot lets it through whole; the second shows that the text was shortened with an ellipsis and
  // not dropped.
  for (const QString& line :
       {ReportText::RefusedMessage(over, u"10.0.0.1"_s, over), ReportText::ClientVersion(over),
        ReportText::ClientIdentified(over, u"10.0.0.1"_s, over), ReportText::PingTimeout(over),
        ReportText::PollVote(u"10.0.0.1"_s, over, u"да"_s), ReportText::IcqError(over)}) {
    EXPECT_FALSE(line.contains(over)) << line.toStdString();
    EXPECT_TRUE(line.contains(at256 + u'…')) << line.toStdString();
  }
}

}  // namespace
}  // namespace tw
