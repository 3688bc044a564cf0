#pragma once

#include <QString>

namespace tw {

// One row of the playlist table. Every field is text as the table shows it; Path identifies
// the file (two rows may hold the same path: rows are known by position only).
struct PlaylistEntry {
  // kMissing is only shown (the table's icon role), never set: a missing row's own icon is
  // kNormal until it plays.
  enum class Icon { kNormal, kNowPlaying, kMissing };

  QString Title;     // "Заголовок": artist " - " title, or "-" when titles are not read
  QString Path;      // "Файл"
  QString Rating;    // "Рейтинг": decimal text, "0" when added
  QString Duration;  // "Время": minutes:seconds, or "-"
  QString Bitrate;   // "Битрейт": kbit/s, or "-"
  Icon icon = Icon::kNormal;
  // The file was not there when a list file was loaded: the row is kept (and saved again) so
  // it comes back when its drive does; the broadcast passes over it while it is missing.
  bool Missing = false;

  bool operator==(const PlaylistEntry&) const = default;
};

}  // namespace tw
