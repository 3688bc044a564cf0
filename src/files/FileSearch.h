#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>

#include "files/FoundFile.h"
#include "files/FoundFilesTable.h"
#include "files/SearchWorker.h"
#include "platform/system/MainThreadWake.h"
#include "settings/StationSettings.h"
#include "station/Observable.h"

namespace tw {

class OperatorPrompt;
class Playlist;
struct Id3v2Frames;

// The file search of the page "Поиск файлов": walks a folder tree for the names that match one
// pattern and lists them with their ID3v2 artist and title.
//
// Threads: every method and every Observable here belongs to the main thread. The walk and the
// tag reading run on the worker threads of each search (SearchWorker), which touch nothing of
// this object: they post the files found to the main thread in batches (every few
// milliseconds, or every hundred files), so the window stays usable and "Остановить" answers
// at once. The copy and tag
// switches are read at each found file: the tag switch by the worker (through an atomic copy),
// the copy switch here as each batch arrives. After Stop, files still on their way are dropped.
class FileSearch : public QObject {
  Q_OBJECT
 public:
  static constexpr int kMaxRootLength = 255;

  FileSearch(StationSettings::SearchSection& settings, Playlist& playlist, OperatorPrompt& prompt,
             QObject* parent = nullptr);
  ~FileSearch() override;

  // The "Название" text of a file from its ID3v2 frames: "artist - title", or "N/A - title"
  // without a tag or a lead artist.
  static QString TitleOf(const Id3v2Frames& frames);
  // A stored root that names no folder here and has the form of a Windows path ("C:\") reads
  // as the home folder; any other value is kept.
  static QString RootFolderFromSetting(const QString& stored);

  FoundFilesTable& Table() { return table_; }
  // The paths found by the present (or last) search, case-folded: copies are skipped against
  // these, within one search only.
  const QSet<QString>& FoundPaths() const { return foundPaths_; }

  Observable<QString> Status;  // Panel18
  Observable<int> Count{0};    // LabelCount
  Observable<QString> TabCaption{QStringLiteral("Поиск файлов")};
  Observable<bool> Searching{false};  // "Начать поиск" disabled, "Остановить" enabled
  Observable<QStringList> Patterns{QStringList{QStringLiteral("*.mp3")}};  // SearchText's list

  // Start-up, after options.ini is read: the stored root as RootFolderFromSetting reads it.
  void ApplyStoredRoot();

  // Commands of the page. rows: the selected rows in any order.
  void Start();                                // "Начать поиск"
  void Stop();                                 // "Остановить"
  void AddToPlaylist(const QList<int>& rows);  // "Добавить в плейлист", Insert, double click
  void RemoveFromList(const QList<int>& rows);  // "Удалить из списка": the first selected row
  void Clear();                                 // "Очистить список"
  // The selected row's path (the first of several); empty when none is selected.
  QString PathOf(const QList<int>& rows) const;

  // The destroy step: a running walk is told to end and waited for.
  void Release();

 signals:
  // The root folder does not exist: the focus goes back into its field.
  void FocusRootField();
  // The summary of a search is shown (the walk has returned, done, stopped or failed).
  void SearchEnded();

 private:
  void OnBatch(quint64 generation, const QList<FoundFile>& files, const QString& status);
  void OnWalkEnded(quint64 generation);
  void AddPattern(const QString& pattern);
  void ShowFound();

  StationSettings::SearchSection& settings_;
  Playlist& playlist_;
  OperatorPrompt& prompt_;
  FoundFilesTable table_;
  QSet<QString> foundPaths_;
  std::shared_ptr<SearchWorker::Flags> run_;  // the latest search's shared flags
  quint64 lastStarted_ = 0;                   // generation of the latest search
  quint64 accepting_ = 0;                     // generation whose files are taken; 0 after Stop
  MainThreadWake back_;  // the workers' batches and ends reach this thread through it
  std::map<quint64, std::unique_ptr<SearchWorker>> workers_;  // by generation, until they end
  int tagSwitchObserver_ = 0;
};

}  // namespace tw
