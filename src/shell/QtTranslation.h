#pragma once

class QCoreApplication;

namespace tw {

// Installs Qt's own Russian texts (qt6-translations-l10n), so Qt's dialogs and standard
// buttons (file dialogs, "Да" and "Нет") speak the window's language. False when the
// translation is not installed: Qt's English texts remain.
bool InstallQtTranslation(QCoreApplication& app);

}  // namespace tw
