/*
 * Holds the one table that gives each kind of report entry its switch name, caption, start state
 * and column. EventReport walks it through ReportCategories to create the switches, while
 * compile-time checks keep row order and enum order the same. A new category needs its enum value,
 * a raised count and a row at the matching position.
 */
#include "report/ReportCategory.h"

namespace tw {
namespace {

using C = ReportCategory;

// Left column: the first 13 rows, top to bottom; right column: the remaining 12.
constexpr std::array<ReportCategoryInfo, kReportCategoryCount> kCategories{{
    {C::TrackAdded, "CheckBox27", u"Добавление трека", true, 0},
    {C::PlaylistSorted, "CheckBox35", u"Сортировка содержимого трансляции", true, 0},
    {C::FileNotFound, "CheckBox39", u"Файл не найден", true, 0},
    {C::PlaylistLoaded, "CheckBox40", u"Загрузка трансляции в таблицу", true, 0},
    {C::UserConnected, "CheckBox28", u"Подключение пользователя", true, 0},
    {C::UserDisconnected, "CheckBox29", u"Отключение пользователя", false, 0},
    {C::ClientError, "CheckBox30", u"Ошибка клиента", true, 0},
    {C::IncomingMessage, "CheckBox31", u"Входящее сообщение", true, 0},
    {C::ListenersChanged, "CheckBox37", u"Изменение радиослушателей", true, 0},
    {C::TrackRated, "CheckBox32", u"Оценка песни", true, 0},
    {C::NextTrackRequest, "CheckBox33", u"Запрос смены трека", true, 0},
    {C::QualityRequest, "CheckBox34", u"Запрос смены качества", true, 0},
    {C::RadioStarted, "CheckBox36", u"Запуск радио", true, 0},
    {C::RadioStopped, "CheckBox38", u"Остановка радио", true, 1},
    {C::AddressUpdated, "CheckBox46", u"Обновление IP адреса", true, 1},
    {C::FtpUpload, "CheckBox49", u"Отправка на FTP", true, 1},
    {C::TrackRemoved, "CheckBox41", u"Удаление трека", true, 1},
    {C::PlaylistCleared, "CheckBox42", u"Очистка трансляции", true, 1},
    {C::PlaylistShuffled, "CheckBox43", u"Случайная сортировка", true, 1},
    {C::ClientVersion, "CheckBox44", u"Запрос версии клиента", true, 1},
    {C::AddedToBanList, "CheckBox45", u"Добавление в бан-лист", true, 1},
    {C::PingTimeout, "CheckBox74", u"Окончание таймаута", true, 1},
    {C::PollVote, "CheckBox61", u"Голосование в опросе", true, 1},
    {C::FileCheckStarted, "CheckBox47", u"Запуск проверки файлов", true, 1},
    {C::FileCheckFinished, "CheckBox48", u"Завершение проверки", true, 1},
}};

// The table is indexed by the enum; a row out of place would gate the wrong entries.
constexpr bool InEnumOrder() {
  // Each row's category has to equal its index: with the first two rows swapped, index 0 holds 1
  // and the build stops. A forgotten row is caught too, since the array's unfilled tail is zeroed
  // and so repeats category 0.
  for (int i = 0; i < kReportCategoryCount; ++i) {
    if (static_cast<int>(kCategories[static_cast<std::size_t>(i)].category) != i) {
      return false;
    }
  }
  return true;
}
static_assert(InEnumOrder(), "category table out of enum order");
// Ties the count to the last enum value, here 24 + 1 = 25. A category added at the end has to take
// this one's place in the check.
static_assert(static_cast<int>(ReportCategory::FileCheckFinished) + 1 == kReportCategoryCount);

}  // namespace

const std::array<ReportCategoryInfo, kReportCategoryCount>& ReportCategories() {
  return kCategories;
}

}  // namespace tw
