#pragma once

#include <QString>
#include <optional>

namespace tw {

// One line of a list file (playlist.txt, a playlist saved elsewhere, a plain path list).
struct ListLine {
  QString path;
  std::optional<QString> rating;  // present only on a line that carries one

  // A line whose second-to-last character is "|" carries a rating: the path is the text before
  // the first "|", the rating all the text after it. Any other line, a line shorter than two
  // characters included, is a path as a whole. So only one-character ratings are recognised:
  // "x.mp3|10" is a path (which then is not found).
  static ListLine Parse(const QString& line);
  // The playlist line: path, "|", rating.
  static QString Format(const QString& path, const QString& rating);
};

}  // namespace tw
