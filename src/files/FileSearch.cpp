/*
 * Runs file searches and gathers their results. Start checks the root, resets the page's state and
 * launches a SearchWorker under a new generation number; its threads post batches to OnBatch and,
 * at the end, a call to OnWalkEnded. Batches are taken only while their generation equals
 * accepting_, which Stop and Release set to 0. A stopped worker stays in workers_ until its end
 * arrives, so an old search may still be winding down while a new one runs.
 */
#include "files/FileSearch.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include "files/SearchWorker.h"
#include "platform/system/LocalPath.h"
#include "platform/tags/TagReader.h"
#include "playlist/Playlist.h"
#include "station/OperatorPrompt.h"

namespace tw {

using namespace Qt::StringLiterals;

namespace {

QString FoundCaption(int count) {
  return u"Поиск файлов (Найдено: "_s + QString::number(count) + u')';
}

QString SearchingIn(const QString& path) {
  return u"Поиск в "_s + path + u"..."_s;
}

}  // namespace

FileSearch::FileSearch(StationSettings::SearchSection& settings, Playlist& playlist,
                       OperatorPrompt& prompt, QObject* parent)
    : QObject(parent), settings_(settings), playlist_(playlist), prompt_(prompt) {
  // run_ is null until the first Start. Files already found keep the choice that stood when they
  // were found.
  tagSwitchObserver_ = settings_.DontReadID3.Observe([this](const bool& off) {
    if (run_) {
      run_->readTags = !off;
    }
  });
}

FileSearch::~FileSearch() {
  Release();
  // The observer captures this, so leaving it registered would let a later change of the setting
  // call into a destroyed object.
  settings_.DontReadID3.Unobserve(tagSwitchObserver_);
}

// SearchWorker calls this on its tag threads, so it must stay free of shared state.
QString FileSearch::TitleOf(const Id3v2Frames& frames) {
  const QString artist = frames.found ? frames.leadArtist : QString();
  return (artist.isEmpty() ? u"N/A"_s : artist) + u" - "_s + frames.title;
}

QString FileSearch::RootFolderFromSetting(const QString& stored) {
  static const QRegularExpression kWindowsPath(u"^[A-Za-z]:([\\\\/].*)?$"_s);
  // "C:", "C:\Music" and "D:/x" match, and a backslash anywhere counts too, as in
  // "\\server\share". A missing path of another form, such as "/mnt/gone", is kept, and Start then
  // refuses it.
  const bool windows = kWindowsPath.match(stored).hasMatch() || stored.contains(u'\\');
  if (windows && !LocalPath::IsFolder(stored)) {
    return QDir::homePath();
  }
  return stored;
}

void FileSearch::ApplyStoredRoot() {
  settings_.Path.Set(RootFolderFromSetting(settings_.Path.Get()));
}

void FileSearch::Start() {
  if (Searching.Get()) {
    return;  // "Начать поиск" is disabled meanwhile
  }
  const QString root = settings_.Path.Get();
  if (root.isEmpty() || !LocalPath::IsFolder(root)) {
    prompt_.Message(u"Каталог указан неверно, либо он пуст!"_s);
    emit FocusRootField();
    return;
  }
  // With the list kept, a file listed by an earlier search can therefore be added again.
  foundPaths_.clear();
  Searching.Set(true);
  Status.Set(u"Поиск в файлах..."_s);
  TabCaption.Set(u"Поиск файлов (Поиск...)"_s);
  if (settings_.ClearList.Get()) {
    table_.Clear();
    Count.Set(0);  // the count shows the rows, and there are none now
  }
  const QString pattern = settings_.SearchText.Get();
  AddPattern(pattern);

  // New flags for each search: a stopped worker may still be ending and must go on seeing its own
  // cancel.
  run_ = std::make_shared<SearchWorker::Flags>();
  run_->readTags = !settings_.DontReadID3.Get();
  const quint64 generation = ++lastStarted_;
  accepting_ = generation;
  auto worker = std::make_unique<SearchWorker>(
      root, pattern, settings_.Recursive.Get(), run_,
      [this, generation](QList<FoundFile> files, QString status) {
        back_.Post([this, generation, files = std::move(files), status = std::move(status)] {
          OnBatch(generation, files, status);
        });
      },
      [this, generation] { back_.Post([this, generation] { OnWalkEnded(generation); }); });
  // The end is posted to this thread, so OnWalkEnded cannot run before the worker is in workers_,
  // however short the walk.
  worker->Start();
  workers_.emplace(generation, std::move(worker));
}

void FileSearch::OnBatch(quint64 generation, const QList<FoundFile>& files, const QString& status) {
  if (generation != accepting_) {
    return;  // stopped, or an older search
  }
  if (!status.isEmpty()) {
    Status.Set(SearchingIn(status));
  }
  QList<FoundFile> rows;
  rows.reserve(files.size());
  for (const FoundFile& file : files) {
    const QString key = file.path.toCaseFolded();
    if (settings_.NoDupes.Get() && foundPaths_.contains(key)) {
      continue;
    }
    // Inserted with NoDupes off too, so turning it on midway also skips copies of earlier files.
    // "/m/A.mp3" and "/m/a.MP3" share one key.
    foundPaths_.insert(key);
    rows.append(file);
  }
  if (!rows.isEmpty()) {
    table_.Append(rows);
    ShowFound();
  }
}

void FileSearch::OnWalkEnded(quint64 generation) {
  // Its threads are ending (or have ended) by now.
  workers_.erase(generation);
  // After a Stop the generation is still the latest, so the summary below replaces "Остановлено".
  // If search 4 was started meanwhile, the end of search 3 returns here.
  if (generation != lastStarted_) {
    return;  // a newer search runs; its own end shows its summary
  }
  accepting_ = 0;
  Searching.Set(false);
  Status.Set(u"("_s + QString::number(table_.Count()) + u" файлов найдено)"_s);
  TabCaption.Set(FoundCaption(table_.Count()));
  emit SearchEnded();
}

void FileSearch::Stop() {
  if (!Searching.Get()) {
    return;  // "Остановить" is disabled
  }
  run_->cancel = true;
  accepting_ = 0;
  Searching.Set(false);
  Status.Set(u"Остановлено"_s);
  TabCaption.Set(FoundCaption(table_.Count()));
}

void FileSearch::AddPattern(const QString& pattern) {
  if (pattern.isEmpty()) {
    return;
  }
  QStringList list = Patterns.Get();
  if (list.contains(pattern, Qt::CaseInsensitive)) {
    return;
  }
  list.append(pattern);
  Patterns.Set(list);
}

void FileSearch::ShowFound() {
  Count.Set(table_.Count());
  TabCaption.Set(FoundCaption(table_.Count()));
}

void FileSearch::AddToPlaylist(const QList<int>& rows) {
  QList<int> order = rows;
  // Rows 5, 2, 5 become 2, 5: list order, with a repeated row added once.
  std::sort(order.begin(), order.end());
  order.erase(std::unique(order.begin(), order.end()), order.end());
  // The paths first: adding may let events run, and they may change the list.
  QStringList paths;
  for (int row : order) {
    if (row >= 0 && row < table_.Count()) {
      paths.append(table_.Row(row).path);
    }
  }
  for (const QString& path : paths) {
    playlist_.AddFile(path);
  }
}

void FileSearch::RemoveFromList(const QList<int>& rows) {
  if (!rows.isEmpty()) {
    table_.RemoveAt(*std::min_element(rows.begin(), rows.end()));
  }
}

QString FileSearch::PathOf(const QList<int>& rows) const {
  if (rows.isEmpty()) {
    return {};
  }
  const int row = *std::min_element(rows.begin(), rows.end());
  return row >= 0 && row < table_.Count() ? table_.Row(row).path : QString();
}

// Does not stop a running search: its next batch can fill the table again, without the files
// already in foundPaths_ when NoDupes is on.
void FileSearch::Clear() {
  table_.Clear();
  TabCaption.Set(u"Поиск файлов"_s);
  Count.Set(0);
  Status.Set(QString());
}

void FileSearch::Release() {
  if (run_) {
    run_->cancel = true;
  }
  // Destroying a worker sets its own cancel flag as well, so searches older than run_ also end.
  workers_.clear();  // each joins its threads
  accepting_ = 0;
}

}  // namespace tw
