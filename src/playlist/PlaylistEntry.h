#pragma once

#include <QString>

namespace tw {

// One row of the playlist table. Every field is text as the table shows it; Path identifies
// the file (two rows may hold the same path: rows are known by position only).
struct PlaylistEntry {
  enum class Icon { kNormal, kNowPlaying };

  QString Title;     // "Заголовок": artist " - " title, or "-" when titles are not read
  QString Path;      // "Файл"
  QString Rating;    // "Рейтинг": decimal text, "0" when added
  QString Duration;  // "Время": minutes:seconds, or "-"
  QString Bitrate;   // "Битрейт": kbit/s, or "-"
  Icon icon = Icon::kNormal;

  bool operator==(const PlaylistEntry&) const = default;
};

}  // namespace tw
