#pragma once

#include <QString>

namespace tw {

// One row of the search results: the "Название" column and the file's full path.
struct FoundFile {
  QString title;
  QString path;
};

}  // namespace tw
