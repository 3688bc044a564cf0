#pragma once

#include <QString>
#include <optional>

namespace tw {

// One line of a list file (playlist.txt, a playlist saved elsewhere, a plain path list).
struct ListLine {
  QString path;
  std::optional<QString> rating;  // present only on a line that carries one

  // A line that ends in "|" and a rating (an optional minus and digits, of any length) carries
  // it: the path is the text before that last "|". Any other line is a path as a whole, so a
  // "|" inside a file name never loses the name.
  static ListLine Parse(const QString& line);
  // The playlist line: path, "|", rating.
  static QString Format(const QString& path, const QString& rating);
};

}  // namespace tw
