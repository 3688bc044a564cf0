#pragma once

#include <QString>
#include <functional>

namespace tw {

// The name "Создать папку" gives a new folder: "New Folder", or when that is taken "New
// Folder(2)", "New Folder(3)" ..., the first free one. taken(name) says whether the folder
// already holds an entry of that name.
QString NewFolderName(const std::function<bool(const QString& name)>& taken);

}  // namespace tw
