#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "playlist/PlaylistOptions.h"
#include "playlist/PlaylistTable.h"
#include "station/Observable.h"

namespace tw {

class EventReport;
class OperatorPrompt;
class StationFiles;
class StationSettings;
class TagPanel;
struct StationProfile;

// The playlist facet: the table and player list, adding and removing entries, the list files,
// ordering and editing, the counters and labels that follow the playlist. Every operation
// runs on the main thread. The long ones (adding many files, loading, checking, adding a
// folder, sorting, the first phase of the random order) let the event loop run between
// entries, so commands and timer ticks run in the middle of them; OperationRunning is how a
// loop that watches it learns of the cancel command. The loops
// re-check the table's length at every step, so an edit made meanwhile never breaks them.
class Playlist : public QObject {
  Q_OBJECT
 public:
  // status: the status bar's first section, which the cancel command clears.
  Playlist(StationSettings& settings, EventReport& report, OperatorPrompt& prompt,
           const StationFiles& folder, StationProfile& profile, Observable<QString>& status,
           QObject* parent = nullptr);
  ~Playlist() override;

  PlaylistTable& Table() { return table_; }
  AudioPlayList& Player() { return table_.Player(); }
  TagPanel& Tags() { return *tagPanel_; }
  PlaylistOptions Options;
  // True while a long operation that the cancel command stops is running.
  Observable<bool> OperationRunning{false};

  // Counters and labels of the station panel.
  Observable<int> Selected{0};         // StaticText1 "Выбранный": the row last clicked
  Observable<int> Current{0};          // StaticText2 "Текущий": set by the track start
  Observable<int> Total{0};            // Panel10 "Всего": follows every change of the table
  Observable<int> PositionMaximum{0};  // ProgressBar1's maximum, set by Refresh
  Observable<int> ProgressMaximum{0};  // ProgressBar3 of the page
  Observable<int> ProgressPosition{0};
  Observable<QString> CurrentFileLabel;  // Label4 (its hint is the same text)
  Observable<QString> NowPlayingLabel;   // Label14 (and its hint)
  Observable<QString> PictureHint;       // ImageFile's hint, mini-HTML
  Observable<QString> NextTrackLabel;    // PanelNext

  // The station's helpers.
  // Appends one entry read from the file's tags; false (and a report line) when no file is
  // there.
  bool AddFile(const QString& path);
  // Removes the entry at index; a position that does not exist is reported and nothing goes.
  void DelFile(int index);
  void Refresh();
  static QString name(const QString& path);
  // Every ".mp3" file of the tree, depth-first, in the order the file system lists them.
  void AddFolder(const QString& folder);

  // Start-up: playlist.txt when LoadPLOnStart (no clear, no report, no message).
  void LoadAtStart();
  // Exit: playlist.txt when the playlist is not empty.
  void SaveAtExit();
  // The lines of playlist.txt for the present entries.
  QStringList PlaylistLines() const;

  // Commands of the page, the station menu and the report menu.
  void AddFiles();          // "Добавить файлы..."
  void AddFolderCommand();  // "Добавить папку..."
  void LoadPathList();      // "Загрузить TXT с путями файлов"
  void LoadDefaultPlaylist();  // "Загрузить недавний плейлист \"playlist.txt\""
  void SaveDefaultPlaylist();  // "Сохранить"
  void SaveAs();               // "Сохранить в..."
  void SavePathsOnly();        // "Сохранить только пути файлов"
  void CheckFiles();           // "Проверка файлов плейлиста"
  void RemoveReportedFile(const QString& selectedText);  // "Найти и удалить файл из плейлиста"
  void Cancel();                             // "Отменить текущую операцию"
  void RefreshCommand();                     // "Обновить"
  void DropFiles(const QStringList& paths);  // files dropped on the window

  void SortByFile();              // "Рассортировать по алфавиту"
  void RandomOrder();             // "Случайный порядок"
  void MoveUp();                  // "Переместить вверх"
  void MoveDown();                // "Переместить вниз"
  void MoveAfterCurrent();        // "Переместить в след за текущим"
  void AddAfterCurrent();         // "Добавить после текущего..."
  void RemoveSelected();          // "Удалить"
  void RemoveAll();               // "Удалить все"
  void ShowCurrent();             // "Показать текущий"
  void Search();                  // "Поиск"
  void ToggleColumn(int column);  // the column menu
  void DeleteFromDisk();          // "Удалить файл с диска"
  // "Переименовать...": the shell asks for the name (its default answer is RenameDefault)
  // and passes the operator's answer on OK.
  QString RenameDefault() const;
  void Rename(const QString& newName);
  void RowClicked(int row);  // a click on a table row

  // "OK" of "Тип радио": GenreName := the genre field, written to genre.txt.
  void SetStationGenre();

 signals:
  // The view scrolls the row into sight ("Показать текущий").
  void ScrollTo(int row);
  // The keyboard focus goes to the table (after a search).
  void FocusTable();
  // A row was clicked: the preview's time display shows its Duration while it is not playing.
  void RowDurationShown(const QString& duration);

 private:
  PlaylistEntry RebuildRow(const QString& path, const QString& rating) const;
  // The row AddFile appends for the file, with its report line; none (and the not-found
  // line) when no file is there.
  std::optional<PlaylistEntry> ReadEntry(const QString& path);
  enum class LineUse { kWithRatings, kPathsOnly };
  // Adds the entries of a list file's lines; watchCancel: stop after the line in hand once
  // OperationRunning is false.
  void AddLines(const QStringList& lines, LineUse use, bool watchCancel);
  void StartProgress(int count);
  void StepProgress(int position);
  int MovePositionAfterCurrent() const;
  // One row to another position, its on-air mark taken off.
  void MoveRow(int from, int to);
  void WriteLines(const QString& path, const QStringList& lines);
  static void LetEventsRun();

  StationSettings& settings_;
  EventReport& report_;
  OperatorPrompt& prompt_;
  const StationFiles& folder_;
  StationProfile& profile_;
  Observable<QString>& status_;
  PlaylistTable table_;
  std::unique_ptr<TagPanel> tagPanel_;
};

}  // namespace tw
