/*
 * Fills the tag panel from a table row and its file, writes the edited fields back, and changes
 * the rating, title and duration of rows. Fill and Save are linked by file_, the file the fields
 * were read from, while the row Save updates is row_, which Fill leaves alone and the caller sets
 * through SetRow. The rating and re-read commands use the table's selected row instead.
 */
#include "playlist/TagPanel.h"

#include <QFileInfo>
#include <algorithm>

#include "platform/system/LocalPath.h"
#include "platform/tags/TagReader.h"
#include "platform/tags/TagWriter.h"
#include "platform/text/TextToInt.h"
#include "playlist/Playlist.h"
#include "playlist/TrackTitle.h"
#include "report/TimeText.h"
#include "station/OperatorPrompt.h"

namespace tw {

using namespace Qt::StringLiterals;

namespace {

constexpr int kMaxRating = 5;

}  // namespace

TagPanel::TagPanel(OperatorPrompt& prompt, Playlist& playlist)
    : prompt_(prompt), playlist_(playlist) {}

void TagPanel::Toggle() {
  Visible.Set(!Visible.Get());
}

void TagPanel::Fill(int row) {
  PlaylistTable& table = playlist_.Table();
  if (row < 0 || row >= table.Count()) {
    return;
  }
  const PlaylistEntry& entry = table.Row(row);
  file_ = entry.Path;
  if (ImprovedID3.Get()) {
    const Id3v2Frames frames = TagReader::ReadId3v2(file_);
    Artist.Set(frames.leadArtist);
    Title.Set(frames.title);
    Album.Set(frames.album);
    Year.Set(QString::number(frames.year));
    // The genre comes from the general reader in both modes; only the other four fields depend on
    // ImprovedID3.
    Genre.Set(TagReader::Read(file_).genre);
  } else {
    const AudioTags tags = TagReader::Read(file_);
    Artist.Set(tags.artist);
    Title.Set(tags.title);
    Album.Set(tags.album);
    Genre.Set(tags.genre);
    Year.Set(QString::number(tags.year));
  }
  File.Set(entry.Path);
  // The field holds 0..5; a listener's marks may have carried the rating beyond.
  Rate.Set(std::clamp(TextToInt(entry.Rating), 0, kMaxRating));
}

void TagPanel::Save() {
  PlaylistTable& table = playlist_.Table();
  if (table.SelectedRow() < 0) {
    return;
  }
  // The file on air is refused before anything is touched, so neither its tags nor its row change.
  if (file_ == playlist_.CurrentFileLabel.Get()) {
    prompt_.Error(u"Файл транслируется. Изменения невозможны."_s, 1);
    return;
  }
  if (!LocalPath::IsFile(file_)) {
    // Nothing to write into (the panel was never filled, or the file went away): the write
    // fails, and a failed write leaves the row as it was.
    prompt_.FailureBox(u"Cannot open file \"%1\"."_s.arg(file_));
    return;
  }
  // Has to come before the write: a player holding the file lets go of it during this call.
  emit FileAboutToBeRewritten(file_);
  if (TagWriter::Handles(file_)) {
    TagWriter::Fields fields{Title.Get(), Artist.Get(), Album.Get(), Genre.Get(), std::nullopt};
    // Text that is no whole number leaves fields.year at nullopt: " 1999 " gives 1999, "199x"
    // gives no year.
    bool isNumber = false;
    const int year = Year.Get().trimmed().toInt(&isNumber);
    if (isNumber) {
      fields.year = year;
    }
    const Result written = TagWriter::Write(file_, fields);
    if (!written) {
      prompt_.FailureBox(written.error());
      return;
    }
  }
  // By now the tags are written. A row_ that no longer fits the table skips only the row's update.
  if (row_ < 0 || row_ >= table.Count()) {
    return;
  }
  PlaylistEntry entry = table.Row(row_);
  entry.Title = Artist.Get() + u" - "_s + Title.Get();
  entry.Rating = QString::number(std::clamp(Rate.Get(), 0, kMaxRating));
  entry.Path = File.Get();
  table.Update(row_, entry);
  table.SelectOnly(row_);
}

// Works on the tags stored in the file, so edits not yet saved in the panel are not copied.
void TagPanel::CopyToId3v1() {
  if (!LocalPath::IsFile(file_) || !TagWriter::Handles(file_) ||
      QFileInfo(file_).suffix().compare(u"mp3"_s, Qt::CaseInsensitive) != 0) {
    return;
  }
  const Result written = TagWriter::CopyToId3v1(file_);
  if (!written) {
    prompt_.FailureBox(written.error());
  }
}

void TagPanel::PickFile() {
  const QString chosen = prompt_.OpenFileName(QString(), u"MP3 (*.mp3)"_s);
  // An empty name means nothing was chosen, and the field keeps its text. The row's path changes
  // only on Save.
  if (!chosen.isEmpty()) {
    File.Set(chosen);
  }
}

void TagPanel::ChangeRating(int delta) {
  PlaylistTable& table = playlist_.Table();
  const int i = table.SelectedRow();
  if (i < 0) {
    return;
  }
  const int r = TextToInt(table.Row(i).Rating);
  const int next = r + delta;
  // Only a step further out is refused: a rating of 7 can go down to 6 but not up to 8.
  if ((delta < 0 && r <= 0) || (delta > 0 && r >= kMaxRating)) {
    return;
  }
  PlaylistEntry entry = table.Row(i);
  entry.Rating = QString::number(next);
  table.Update(i, entry);
  Rate.Set(next);
}

void TagPanel::RatingDown() {
  ChangeRating(-1);
}
void TagPanel::RatingUp() {
  ChangeRating(+1);
}

void TagPanel::RereadTags() {
  PlaylistTable& table = playlist_.Table();
  const int i = table.SelectedRow();
  if (i < 0 || !LocalPath::IsFile(table.Row(i).Path)) {
    return;
  }
  PlaylistEntry entry = table.Row(i);
  // Replaces the row's title, including one typed by hand, by the same rule that names a newly
  // added file.
  entry.Title = TrackTitle::ForAdd(TagReader::ReadId3v2(entry.Path), entry.Path,
                                   playlist_.Options.FileNameForMissingTags.Get());
  const AudioTags tags = TagReader::Read(entry.Path);
  entry.Duration = TimeText::GetTime(tags.seconds);
  entry.Bitrate = QString::number(tags.bitrate);
  table.Update(i, entry);
}

void TagPanel::ReadDuration() {
  PlaylistTable& table = playlist_.Table();
  const int i = table.SelectedRow();
  if (i < 0) {
    return;
  }
  PlaylistEntry entry = table.Row(i);
  entry.Duration = TimeText::GetTime(TagReader::Read(entry.Path).seconds);
  table.Update(i, entry);
}

}  // namespace tw
