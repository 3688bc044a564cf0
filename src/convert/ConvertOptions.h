#pragma once

#include <QString>

#include "station/Observable.h"

namespace tw {

// The settings of the page "Конвертирование": none is stored, each starts every run as here
// (the output folder as the converter finds it at start). A conversion reads them when it
// starts.
struct ConvertOptions {
  Observable<QString> SourceFile;    // sFilenameEdit1 "Файл для конвертации:"
  Observable<QString> OutputFolder;  // sDirectoryEdit2 "Путь сохранения:"
  Observable<bool> UseSourceFolder{false};  // sCheckBox8
  Observable<int> BitrateIndex{12};         // sComboBox1, an index into the 13 bitrates (320)
  Observable<bool> AfterActionOn{true};  // sCheckBox1 "Выполнить действие после окончания"
  Observable<int> AfterAction{0};        // sComboBox2 (0 "Прослушать в станции")
  Observable<bool> AddToPlaylist{true};  // sCheckBox2 "Добавить в плейлист"
};

}  // namespace tw
