#include "playlist/Playlist.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <random>
#include <utility>
#include <vector>

#include "platform/system/FileFinder.h"
#include "platform/system/FileSystemEdits.h"
#include "platform/system/LocalPath.h"
#include "platform/tags/TagReader.h"
#include "platform/text/LineFile.h"
#include "playlist/ListLine.h"
#include "playlist/TagPanel.h"
#include "playlist/TrackTitle.h"
#include "report/EventReport.h"
#include "report/ReportText.h"
#include "report/TimeText.h"
#include "settings/GenreFile.h"
#include "settings/StationSettings.h"
#include "station/OperatorPrompt.h"
#include "station/StationFiles.h"
#include "station/StationProfile.h"

namespace tw {

using namespace Qt::StringLiterals;

namespace {

const QString kPlaylistFile = u"playlist.txt"_s;
const QString kMp3Filter = u"MP3 (*.mp3)"_s;
const QString kTextFilter = u"Текстовый документ (*.txt)"_s;
// Reported whatever the category switches say; no category of the report names it.
const QString kDelFileFailed = u"Не удалось удалить файл"_s;

bool IsFile(const QString& path) {
  return !path.isEmpty() && LocalPath::IsFile(path);
}

bool HasMp3Extension(const QString& name) {
  return name.endsWith(u".mp3"_s, Qt::CaseInsensitive);
}

}  // namespace

Playlist::Playlist(StationSettings& settings, EventReport& report, OperatorPrompt& prompt,
                   const StationFiles& folder, StationProfile& profile, Observable<QString>& status,
                   QObject* parent)
    : QObject(parent),
      settings_(settings),
      report_(report),
      prompt_(prompt),
      folder_(folder),
      profile_(profile),
      status_(status),
      tagPanel_(std::make_unique<TagPanel>(prompt, *this)) {
  CurrentFileLabel.Set(u"Путь воспроизводимого файла"_s);
  NowPlayingLabel.Set(u"Исполнитель - Название"_s);
  NextTrackLabel.Set(u"Следующий трек"_s);
  // "Всего" follows every change of the table by itself.
  const auto follow = [this] { Total.Set(table_.Count()); };
  connect(&table_, &QAbstractItemModel::rowsInserted, this, follow);
  connect(&table_, &QAbstractItemModel::rowsRemoved, this, follow);
  connect(&table_, &QAbstractItemModel::modelReset, this, follow);
}

// Defined here, where TagPanel is a complete type, as std::unique_ptr needs to delete it.
Playlist::~Playlist() = default;

// Runs the waiting events in the middle of a long loop, which keeps the window alive and lets
// Cancel through. Other commands can run inside this call, so row numbers and references into the
// table must be fetched again after it.
void Playlist::LetEventsRun() {
  QCoreApplication::processEvents();
}

QString Playlist::name(const QString& path) {
  return TrackTitle::name(path);
}

std::optional<PlaylistEntry> Playlist::ReadEntry(const QString& path) {
  const StationSettings::ContentSection& content = settings_.Content;
  const bool title = content.Title.Get();
  const bool properties = content.Time.Get() || content.Bitrate.Get();
  // With titles on, the tag read answers the existence test too: one look at the file, not
  // two; with the properties as well, an MP3 is opened once for both.
  std::optional<TagReader::Both> read;
  if (title && properties) {
    read = TagReader::ReadBoth(path);
  } else if (title) {
    read = TagReader::Both{{}, TagReader::ReadId3v2(path, Id3v2Scope::kTitle)};
  }
  if (!(read ? read->frames.isFile : IsFile(path))) {
    report_.Add(ReportCategory::FileNotFound, ReportText::FileNotFound(path));
    return std::nullopt;
  }
  PlaylistEntry entry{u"-"_s, path, u"0"_s, u"-"_s, u"-"_s};
  if (title) {
    entry.Title = TrackTitle::ForAdd(read->frames, path, Options.FileNameForMissingTags.Get());
  }
  if (properties) {
    const AudioTags tags = title ? read->tags : TagReader::Read(path);
    if (content.Time.Get()) {
      entry.Duration = TimeText::GetTime(tags.seconds);
    }
    if (content.Bitrate.Get()) {
      entry.Bitrate = QString::number(tags.bitrate);
    }
  }
  report_.Add(ReportCategory::TrackAdded, ReportText::TrackAdded(path));
  return entry;
}

bool Playlist::AddFile(const QString& path) {
  std::optional<PlaylistEntry> entry = ReadEntry(path);
  if (!entry) {
    Refresh();
    return false;
  }
  table_.Append(*entry);
  return true;
}

void Playlist::DelFile(int index) {
  if (index < 0 || index >= table_.Count()) {
    report_.AddAlways(kDelFileFailed);
    return;
  }
  table_.RemoveAt(index);
  Refresh();
  report_.Add(ReportCategory::TrackRemoved, ReportText::TrackRemoved());
}

// Sets the totals and then the labels of the track on air, going as far as the data allows. An
// empty table stops after the totals, and a file that is not there stops after its path; the
// remaining labels then keep their old text.
void Playlist::Refresh() {
  const int count = table_.Count();
  Total.Set(count);
  PositionMaximum.Set(count);
  if (count == 0) {
    return;
  }
  const int current = Player().CurrentIndex();
  const QString path = Player().Path(current);
  CurrentFileLabel.Set(path);
  // The broadcast input reads the file on air; one it cannot open leaves the rest as it was.
  if (!IsFile(path)) {
    return;
  }
  const Id3v2Frames frames = TagReader::ReadId3v2(path);
  QString nowPlaying = frames.leadArtist + u" - "_s + frames.title;
  // With neither artist nor title only the separator is left, and the name made from the path
  // takes its place. With one of them present the text stays, as in " - Song".
  if (nowPlaying == u" - "_s) {
    nowPlaying = name(path);
  }
  NowPlayingLabel.Set(nowPlaying);
  // With 3 rows and current at 2, 2 + 1 >= 3 makes it the last: the hint then shows "-" as the
  // next track, while the label goes round to the title of row 0.
  const bool last = current + 1 >= count;
  const QString next = last ? u"-"_s : table_.Row(current + 1).Title;
  // A year of 0 counts as none and leaves the brackets in the hint empty.
  const QString year = frames.year != 0 ? QString::number(frames.year) : QString();
  PictureHint.Set(u"<b>"_s + nowPlaying + u"</b><br>"_s + frames.album + u" ("_s + year +
                  u")<br>"_s + u"Next: "_s + next);
  NextTrackLabel.Set(last ? table_.Row(0).Title : next);
}

void Playlist::AddFolder(const QString& folder) {
  // The platform's walk keeps each name's own bytes; a link to a folder is not followed, so a
  // link back up the tree cannot loop.
  FileFinder::Walk(
      folder, true, [](const QString&) { return true; },
      [this](const QString& in, const QString& name) {
        if (HasMp3Extension(name)) {
          AddFile(in + u'/' + name);
        }
        LetEventsRun();
        return true;
      });
}

// --- list files -------------------------------------------------------------------------

QStringList Playlist::PlaylistLines() const {
  QStringList lines;
  lines.reserve(table_.Count());
  for (const PlaylistEntry& entry : table_.Rows()) {
    lines.append(ListLine::Format(entry.Path, entry.Rating));
  }
  return lines;
}

// Positions count from 0, so 10 steps give a maximum of 9.
void Playlist::StartProgress(int count) {
  ProgressMaximum.Set(count - 1);
  ProgressPosition.Set(0);
}

void Playlist::StepProgress(int position) {
  // Callers that count from 1 end one past the maximum: step 10 of 10 is held at 9. The inner max
  // keeps the bounds in order when the maximum is -1, as StartProgress(0) sets it, because
  // std::clamp requires that.
  ProgressPosition.Set(std::clamp(position, 0, std::max(0, ProgressMaximum.Get())));
}

void Playlist::AddLines(const QStringList& lines, LineUse use, bool watchCancel) {
  StartProgress(static_cast<int>(lines.size()));
  const bool ratings = use == LineUse::kWithRatings && Options.LoadRatings.Get();
  // A long list goes in slices: the rows of a slice reach the table in one insertion, and
  // the window handles its events after the first line and then a few dozen times a
  // second, not after every line (a repaint per line made a long list take minutes).
  constexpr qint64 kSliceMs = 30;
  QElapsedTimer sinceEvents;
  QList<PlaylistEntry> slice;
  bool anyMissing = false;
  int position = 0;
  for (const QString& line : lines) {
    const ListLine parsed = ListLine::Parse(line);
    if (std::optional<PlaylistEntry> entry = ReadEntry(parsed.path)) {
      if (ratings && parsed.rating) {
        entry->Rating = *parsed.rating;
      }
      slice.append(std::move(*entry));
    } else if (!parsed.path.isEmpty()) {
      // Reported as not found, and kept: a list whose drive is not mounted must not shrink
      // to nothing at the next save.
      anyMissing = true;
      slice.append({name(parsed.path), parsed.path,
                    ratings && parsed.rating ? *parsed.rating : u"0"_s, u"-"_s, u"-"_s,
                    PlaylistEntry::Icon::kNormal, true});
    }
    ++position;
    if (!sinceEvents.isValid() || sinceEvents.elapsed() >= kSliceMs) {
      table_.AppendRows(std::exchange(slice, {}));
      StepProgress(position);
      LetEventsRun();
      sinceEvents.start();
      if (watchCancel && !OperationRunning.Get()) {
        break;
      }
    }
  }
  table_.AppendRows(std::move(slice));
  StepProgress(position);
  if (anyMissing) {
    Refresh();
  }
}

void Playlist::LoadAtStart() {
  const QString path = folder_.FilePath(kPlaylistFile);
  if (!settings_.General.LoadPLOnStart.Get() || !IsFile(path)) {
    return;
  }
  const std::optional<QStringList> lines = LineFile::ReadList(path);
  if (lines) {
    AddLines(*lines, LineUse::kWithRatings, false);
  }
}

void Playlist::SaveAtExit() {
  // An empty playlist leaves the file as it was.
  if (table_.Count() > 0) {
    SaveDefaultPlaylist();
  }
}

void Playlist::WriteLines(const QString& path, const QStringList& lines) {
  const Result written = LineFile::WriteList(path, lines);
  if (!written) {
    prompt_.FailureBox(written.error());
  }
}

void Playlist::AddFiles() {
  const QStringList files = prompt_.OpenFileNames(QString(), kMp3Filter);
  if (files.isEmpty()) {
    return;
  }
  StartProgress(static_cast<int>(files.size()));
  int position = 0;
  for (const QString& file : files) {
    AddFile(file);
    StepProgress(++position);
    LetEventsRun();
  }
  Refresh();
}

void Playlist::AddFolderCommand() {
  const QString folder = prompt_.ExistingFolder(u"Выберите папку"_s);
  if (!folder.isEmpty()) {
    AddFolder(folder);
  }
}

void Playlist::LoadPathList() {
  const QString file = prompt_.OpenFileName(QString(), kTextFilter);
  if (file.isEmpty()) {
    return;
  }
  OperationRunning.Set(true);
  const std::optional<QStringList> lines = LineFile::ReadList(file);
  if (!lines) {
    prompt_.FailureBox(u"Cannot open file \"%1\"."_s.arg(file));
    return;
  }
  if (settings_.Content.ClearOnLoad.Get()) {
    table_.Clear();
  }
  AddLines(*lines, LineUse::kPathsOnly, true);
  report_.Add(ReportCategory::PlaylistLoaded, ReportText::PlaylistLoaded());
}

void Playlist::LoadDefaultPlaylist() {
  const QString path = folder_.FilePath(kPlaylistFile);
  if (!IsFile(path)) {
    prompt_.Error(u"Playlist еще не был создан!"_s, 2);
    return;
  }
  OperationRunning.Set(true);
  const std::optional<QStringList> lines = LineFile::ReadList(path);
  if (!lines) {
    prompt_.FailureBox(u"Cannot open file \"%1\"."_s.arg(path));
    return;
  }
  if (lines->isEmpty()) {
    prompt_.Error(u"Файл playlist.txt пуст"_s, 2);
    return;
  }
  if (settings_.Content.ClearOnLoad.Get()) {
    table_.Clear();
  }
  AddLines(*lines, LineUse::kWithRatings, false);
  report_.Add(ReportCategory::PlaylistLoaded, ReportText::PlaylistLoaded());
}

void Playlist::SaveDefaultPlaylist() {
  WriteLines(folder_.FilePath(kPlaylistFile), PlaylistLines());
}

void Playlist::SaveAs() {
  const QString file = prompt_.SaveFileName(QString(), kTextFilter, u"txt"_s);
  if (!file.isEmpty()) {
    WriteLines(file, PlaylistLines());
  }
}

void Playlist::SavePathsOnly() {
  const QString file = prompt_.SaveFileName(QString(), kTextFilter, u"txt"_s);
  if (!file.isEmpty()) {
    WriteLines(file, Player().Paths());
  }
}

void Playlist::CheckFiles() {
  if (table_.Count() == 0) {
    prompt_.Message(u"Плейлист пуст!"_s);
    return;
  }
  report_.Add(ReportCategory::FileCheckStarted, ReportText::FileCheckStarted());
  StartProgress(table_.Count());
  // A removed row's place is taken by the next one, which is examined in its turn.
  for (int i = 0; i < table_.Count();) {
    StepProgress(i);
    const QString path = table_.Row(i).Path;
    if (IsFile(path)) {
      ++i;
    } else {
      table_.RemoveAt(i);
      report_.Add(ReportCategory::FileNotFound, ReportText::FileMissingInCheck(path));
    }
    LetEventsRun();
  }
  report_.Add(ReportCategory::FileCheckFinished, ReportText::FileCheckFinished());
}

void Playlist::RemoveReportedFile(const QString& selectedText) {
  if (!IsFile(selectedText)) {
    return;
  }
  for (int i = 0; i < table_.Count(); ++i) {
    if (table_.Row(i).Path == selectedText) {
      table_.RemoveAt(i);
      Refresh();
      report_.Add(ReportCategory::TrackRemoved, ReportText::TrackRemoved());
      return;
    }
  }
}

void Playlist::Cancel() {
  OperationRunning.Set(false);
}

void Playlist::RefreshCommand() {
  status_.Set(QString());
  Refresh();
}

// Only the first dropped path is considered, and it is added only if its suffix is "mp3" in either
// case.
void Playlist::DropFiles(const QStringList& paths) {
  if (paths.isEmpty()) {
    return;
  }
  const QString& first = paths.first();
  if (QFileInfo(first).suffix().compare(u"mp3"_s, Qt::CaseInsensitive) == 0) {
    AddFile(first);
  }
}

// --- ordering and editing ------------------------------------------------------------------

PlaylistEntry Playlist::RebuildRow(const QString& path, const QString& rating) const {
  const StationSettings::ContentSection& content = settings_.Content;
  const TagReader::Both read = TagReader::ReadBoth(path);
  PlaylistEntry entry{u"-"_s, path, rating, u"-"_s, u"-"_s};
  if (content.Title.Get()) {
    entry.Title = TrackTitle::ForRebuild(read.frames);
  }
  if (content.Time.Get()) {
    entry.Duration = TimeText::GetTime(read.tags.seconds);
  }
  if (content.Bitrate.Get()) {
    entry.Bitrate = QString::number(read.tags.bitrate);
  }
  return entry;
}

void Playlist::SortByFile() {
  if (Player().Count() == 0) {
    return;
  }
  OperationRunning.Set(true);
  // Whole entries are sorted, so each keeps its rating; both lists take the new order in one
  // step, and the rows are then rebuilt in place. A cancellation leaves the rows not yet
  // rebuilt as they were: the table still matches the player list entry for entry.
  const QList<PlaylistEntry>& before = table_.Rows();
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  // One collation key per path, compared as bytes: far cheaper than collating each pair.
  // Keys of some collation back-ends keep the case whatever the setting: the paths are
  // folded first.
  std::vector<QCollatorSortKey> keys;
  keys.reserve(static_cast<std::size_t>(before.size()));
  std::vector<int> order(static_cast<std::size_t>(before.size()));
  for (int i = 0; i < before.size(); ++i) {
    keys.push_back(collator.sortKey(before.at(i).Path.toCaseFolded()));
    order[static_cast<std::size_t>(i)] = i;
  }
  std::sort(order.begin(), order.end(), [&keys](int a, int b) {
    return keys[static_cast<std::size_t>(a)].compare(keys[static_cast<std::size_t>(b)]) < 0;
  });
  QList<PlaylistEntry> rows;
  rows.reserve(before.size());
  for (int i : order) {
    rows.append(before.at(i));
  }
  table_.Assign(std::move(rows));
  StartProgress(table_.Count());
  // The view learns of the rebuilt rows a few times a second, not once per row.
  constexpr qint64 kShowEveryMs = 100;
  QElapsedTimer shown;
  shown.start();
  int unshown = 0;
  for (int i = 0; i < table_.Count(); ++i) {
    const PlaylistEntry& old = table_.Row(i);
    table_.Refill(i, RebuildRow(old.Path, old.Rating));
    StepProgress(i);
    if (shown.elapsed() >= kShowEveryMs) {
      table_.RowsRefilled(unshown, i);
      unshown = i + 1;
      shown.restart();
    }
    LetEventsRun();
    if (!OperationRunning.Get()) {
      table_.RowsRefilled(unshown, i);
      unshown = table_.Count();
      break;
    }
  }
  table_.RowsRefilled(unshown, table_.Count() - 1);
  report_.Add(ReportCategory::PlaylistSorted, ReportText::PlaylistSorted());
}

void Playlist::RandomOrder() {
  if (Player().Count() == 0) {
    return;
  }
  OperationRunning.Set(true);
  // The pass that lets the cancel command in. A cancellation here stops without change: the
  // lists are not touched until the pool is drawn from.
  StartProgress(table_.Count());
  for (int i = 0; i < table_.Count(); ++i) {
    StepProgress(i);
    LetEventsRun();
    if (!OperationRunning.Get()) {
      return;
    }
  }
  // The pool is taken after the pass, so an edit made while events ran is neither lost nor
  // doubled. From here on no events run until both lists hold the new order.
  QList<PlaylistEntry> pool = table_.Rows();
  // Seeded from the clock at its finest, so two shuffles within a millisecond still differ.
  std::mt19937 generator(static_cast<std::mt19937::result_type>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count()));
  QList<PlaylistEntry> order;
  order.reserve(pool.size());
  while (!pool.isEmpty()) {
    std::uniform_int_distribution<qsizetype> draw(0, pool.size() - 1);
    const qsizetype k = draw(generator);
    const PlaylistEntry picked = pool.at(k);
    // Removing by moving the last entry into the hole keeps every draw uniform.
    pool[k] = pool.last();
    pool.removeLast();
    order.append(RebuildRow(picked.Path, picked.Rating));
  }
  table_.Assign(std::move(order));
  report_.Add(ReportCategory::PlaylistShuffled, ReportText::PlaylistShuffled());
}

void Playlist::MoveRow(int from, int to) {
  table_.Move(from, to);
  if (table_.Row(to).icon != PlaylistEntry::Icon::kNormal) {
    table_.SetIcon(to, PlaylistEntry::Icon::kNormal);
  }
}

void Playlist::MoveUp() {
  const int i = table_.SelectedRow();
  if (i <= 0) {
    return;
  }
  MoveRow(i, i - 1);
  table_.SelectOnly(i - 1);
  Refresh();
}

void Playlist::MoveDown() {
  const int i = table_.SelectedRow();
  if (i < 0 || i >= table_.Count() - 1) {
    return;
  }
  MoveRow(i, i + 1);
  table_.SelectOnly(i + 1);
  Refresh();
}

int Playlist::MovePositionAfterCurrent() const {
  // Where the row lands, counted in the list without it.
  return std::min(table_.Player().CurrentIndex() + 1, table_.Count() - 1);
}

void Playlist::MoveAfterCurrent() {
  const int i = table_.SelectedRow();
  if (i < 0) {
    return;
  }
  const int to = MovePositionAfterCurrent();
  MoveRow(i, to);
  table_.Select(to, false);  // the row moved is a row anew, as one inserted there
  Refresh();
}

void Playlist::AddAfterCurrent() {
  const QString file = prompt_.OpenFileName(QString(), kMp3Filter);
  if (file.isEmpty() || !AddFile(file)) {
    return;
  }
  table_.Move(table_.Count() - 1, MovePositionAfterCurrent());
  Refresh();
}

void Playlist::RemoveSelected() {
  const QList<int> rows = table_.SelectedRows();
  if (rows.isEmpty()) {
    return;
  }
  // All of them in one step; each still has its report line, as one removed by itself.
  table_.RemoveRows(rows);
  Refresh();
  for (qsizetype i = 0; i < rows.size(); ++i) {
    report_.Add(ReportCategory::TrackRemoved, ReportText::TrackRemoved());
  }
}

void Playlist::RemoveAll() {
  if (table_.Count() == 0) {
    return;
  }
  if (!prompt_.Question(u"Вы действительно хотите очистить все содержимое?"_s,
                        u"Подтверждение"_s)) {
    return;
  }
  table_.Clear();
  report_.Add(ReportCategory::PlaylistCleared, ReportText::PlaylistCleared());
}

// Moves the selection to the track on air and asks the view to scroll there, provided some row is
// selected already.
void Playlist::ShowCurrent() {
  if (table_.SelectedRow() < 0) {
    return;
  }
  const int current = Player().CurrentIndex();
  // The on-air position is kept apart from the rows and may lie past the end of a shortened table.
  if (current >= table_.Count()) {
    return;
  }
  table_.SelectOnly(current);
  emit ScrollTo(current);
}

// Selects the rows whose chosen column equals the search text as a whole, ignoring case: "song"
// finds "Song" but not "Song 2". The loop goes on after a match, so duplicates are selected too. A
// table of fewer than two rows is not searched.
void Playlist::Search() {
  if (table_.Count() < 2) {
    return;
  }
  const int column = Options.SearchColumn.Get();
  const QString& text = Options.SearchText.Get();
  for (int i = 0; i < table_.Count(); ++i) {
    if (PlaylistTable::Field(table_.Row(i), column).compare(text, Qt::CaseInsensitive) == 0) {
      table_.Select(i);
    }
  }
  emit FocusTable();
}

void Playlist::ToggleColumn(int column) {
  if (column < 0 || column >= PlaylistTable::kColumnCount) {
    return;
  }
  Observable<bool>& shown = Options.ColumnShown[static_cast<std::size_t>(column)];
  shown.Set(!shown.Get());
  StationSettings::PlaylistSection& widths = settings_.Playlist;
  Observable<int>* width[] = {&widths.Column0Width, &widths.Column1Width, &widths.Column2Width,
                              &widths.Column3Width, &widths.Column4Width};
  width[column]->Set(shown.Get() ? PlaylistTable::kDefaultWidth[column] : 0);
}

void Playlist::DeleteFromDisk() {
  const int i = table_.SelectedRow();
  if (i < 0) {
    return;
  }
  const QString path = table_.Row(i).Path;
  if (!prompt_.Question(u"Вы действительно хотите удалить \""_s + path + u"\"?"_s,
                        u"Подтверждение"_s)) {
    return;
  }
  if (const Result removed = LocalPath::Remove(path); !removed) {
    // The operator learns why the file is still there; the entry goes all the same.
    prompt_.FailureBox(u"Cannot delete file \"%1\". %2"_s.arg(path, removed.error()));
  }
  // The dialog ran the event loop; the row may have moved meanwhile.
  if (i < table_.Count() && table_.Row(i).Path == path) {
    table_.RemoveAt(i);
  }
  Refresh();
  report_.Add(ReportCategory::TrackRemoved, ReportText::TrackRemoved());
}

// The selected file's name without its folder, which is the form Rename accepts; empty when no row
// is selected.
QString Playlist::RenameDefault() const {
  const int i = table_.SelectedRow();
  return i < 0 ? QString() : QFileInfo(table_.Row(i).Path).fileName();
}

void Playlist::Rename(const QString& newName) {
  const int i = table_.SelectedRow();
  if (i < 0) {
    return;
  }
  // A file name only: a name with a folder in it would move the file elsewhere.
  if (newName.isEmpty() || newName.contains(u'/') || newName == u"."_s || newName == u".."_s) {
    prompt_.Message(u"Недопустимое имя файла: \""_s + newName + u"\""_s);
    return;
  }
  PlaylistEntry entry = table_.Row(i);
  const QString target = QFileInfo(entry.Path).path() + u'/' + newName;
  if (const Result renamed = FileSystemEdits::Rename(entry.Path, target); !renamed) {
    prompt_.FailureBox(u"Cannot rename file \"%1\". %2"_s.arg(entry.Path, renamed.error()));
    return;
  }
  entry.Path = target;
  table_.Update(i, entry);
}

// The selection and the panel's row follow each valid click. Filling the panel and showing the
// duration depend on the panel's own option, so with it off the panel knows the row but keeps its
// present contents.
void Playlist::RowClicked(int row) {
  if (row < 0 || row >= table_.Count()) {
    return;
  }
  Selected.Set(row);
  tagPanel_->SetRow(row);
  if (tagPanel_->UpdateTagPanelOnClick.Get()) {
    tagPanel_->Fill(row);
    emit RowDurationShown(table_.Row(row).Duration);
  }
}

void Playlist::SetStationGenre() {
  const QString genre = settings_.Radio.Genre.Get();
  profile_.GenreName.Set(genre);
  const Result written = GenreFile::Write(folder_.FilePath(u"genre.txt"_s), genre);
  if (!written) {
    prompt_.FailureBox(written.error());
  }
}

}  // namespace tw
