#include "shell/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tw {

bool InstallQtTranslation(QCoreApplication& app) {
  // Numbers, dates and sizes the Russian way, whatever the desktop's language.
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  auto* texts = new QTranslator(&app);
  if (!texts->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                   QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete texts;
    return false;
  }
  return QCoreApplication::installTranslator(texts);
}

}  // namespace tw
