#pragma once

#include <QString>

namespace tw {

// The descriptive attributes written into the stream's header, fixed for a session.
struct StreamAttributes {
  QString artist;
  QString title;
  QString album;
  QString genre;
  QString year;
  QString track;
  QString comment;  // carried as the Windows Media attribute "Copyright"
};

}  // namespace tw
