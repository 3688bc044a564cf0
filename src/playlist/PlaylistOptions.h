#pragma once

#include <QString>
#include <array>

#include "station/Observable.h"

namespace tw {

// The playlist's switches that options.ini does not store; each starts every run as here.
struct PlaylistOptions {
  // Settings page, group "Плейлист".
  Observable<bool> LoadRatings{false};  // "Загружать рейтинг песен"
  Observable<bool> FileNameForMissingTags{true};  // "Заменять именем файла отсутсвующие теги ..."
  Observable<bool> ShowIcons{true};  // CheckBox5 "Значки в таблице"
  // "После удаления файла из плейлиста останавливать прослушивание": shown, read by nothing.
  Observable<bool> StopListeningAfterDelete{false};

  // View switches of the page.
  Observable<bool> ShowGrid{true};  // "Отображать сетку"
  // Column menu "Заголовок", "Файл", "Рейтинг", "Время", "Битрейт".
  std::array<Observable<bool>, 5> ColumnShown{Observable<bool>(true), Observable<bool>(true),
                                              Observable<bool>(true), Observable<bool>(true),
                                              Observable<bool>(true)};
  Observable<bool> SearchPanelShown{false};  // Panel34
  Observable<int> SearchColumn{0};  // the column a search compares (0 "Заголовок")
  Observable<QString> SearchText;   // Edit26
};

}  // namespace tw
