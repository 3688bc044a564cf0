#pragma once

#include <QString>

namespace tw {

struct FileHandOffs;

// A file or a folder goes to its associated program through the desktop's opener. Where the
// desktop cannot open it (no program for the type, no opener at all), the operator is told
// so, with the path.
void OpenWithDesktop(const QString& path);

// "Воспроизвести в системе" and the folder of a file: the path goes to the hand-off set in
// place of the desktop's opener, or else to the desktop's opener as above.
void OpenInSystem(const FileHandOffs& handOffs, const QString& path);

}  // namespace tw
