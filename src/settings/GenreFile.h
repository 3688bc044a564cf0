#pragma once

#include <QString>
#include <optional>

#include "platform/Result.h"

namespace tw {

// genre.txt: a text file whose first line is the station genre; further lines are ignored.
class GenreFile {
 public:
  // The first line, or nullopt when the file does not exist (an empty file gives "").
  static std::optional<QString> Read(const QString& path);
  // Writes the file anew holding only genre.
  static Result Write(const QString& path, const QString& genre);
};

}  // namespace tw
