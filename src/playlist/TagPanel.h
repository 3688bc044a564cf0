#pragma once

#include <QObject>
#include <QString>

#include "station/Observable.h"

namespace tw {

class Playlist;
class OperatorPrompt;

// The tag panel beside the playlist table ("ID3v2 Данные") and the commands on one entry's
// tags and rating. Main thread only.
class TagPanel : public QObject {
  Q_OBJECT
 public:
  TagPanel(OperatorPrompt& prompt, Playlist& playlist);

  Observable<bool> Visible{false};  // PanelID3, hidden at start
  Observable<QString> Artist;       // idartist
  Observable<QString> Title;        // idtitle
  Observable<QString> Album;        // idalbum
  Observable<QString> Year;         // idyear
  Observable<QString> Genre;        // idgenre
  Observable<int> Rate{0};          // idrate, 0..5
  Observable<QString> File;         // idfn

  Observable<bool> UpdateTagPanelOnClick{true};  // "Обновлять данные по клику таблицы"
  Observable<bool> ImprovedID3{true};  // "Улучшенное извлечение ID3"

  // TagPanelRow: the row last clicked (also while filling is off); -1 before any click.
  int TagPanelRow() const { return row_; }
  // TagPanelFile: the file the fields were last filled from.
  const QString& TagPanelFile() const { return file_; }
  void SetRow(int row) { row_ = row; }

  void Toggle();        // "ID3 Данные"
  void Fill(int row);   // from the row and its file
  void Save();          // "Сохранить изменения"
  void CopyToId3v1();   // "Копировать в ID3v1"
  void PickFile();      // the button beside "Файл:"
  void RatingDown();    // "Понизить рейтинг"
  void RatingUp();      // "Повысить рейтинг"
  void RereadTags();    // "Перечитать ID3 теги"
  void ReadDuration();  // "Узнать длительность"

 signals:
  // Emitted before the file's tags are rewritten: a player of the station that plays it stops
  // (connected directly; it returns once the file is released).
  void FileAboutToBeRewritten(const QString& path);

 private:
  void ChangeRating(int delta);

  OperatorPrompt& prompt_;
  Playlist& playlist_;
  int row_ = -1;
  QString file_;
};

}  // namespace tw
