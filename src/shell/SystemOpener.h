#pragma once

#include <QString>

namespace tw {

struct FileHandOffs;

// "Воспроизвести в системе" and the folder of a file: the path goes to its associated program
// through the desktop's opener, or to the hand-off set in its place. Where the desktop cannot
// open it (no program for the type, no opener at all), the operator is told so, with the path.
void OpenInSystem(const FileHandOffs& handOffs, const QString& path);

}  // namespace tw
