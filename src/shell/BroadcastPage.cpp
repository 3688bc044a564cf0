/*
 * Assembles three station pages into one tab set that fills the widget. The pages are created
 * without a parent, and addTab hands them to the tab widget, which then owns them.
 */
#include "shell/BroadcastPage.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "files/FileSearch.h"
#include "shell/Binding.h"
#include "shell/FileBrowserPage.h"
#include "shell/FileSearchPage.h"
#include "shell/PlaylistPage.h"
#include "station/Station.h"

using namespace Qt::StringLiterals;

namespace tw {

BroadcastPage::BroadcastPage(Station& station, QWidget* parent) : QWidget(parent) {
  auto* pages = new QTabWidget(this);
  pages->setObjectName(u"PageControlBroadcast"_s);
  playlist_ = new PlaylistPage(station);
  playlist_->setObjectName(u"PagePlaylist"_s);
  pages->addTab(playlist_, u"Плейлист"_s);
  search_ = new FileSearchPage(station);
  const int searchTab = pages->addTab(search_, station.Search().TabCaption.Get());
  // The caption is updated through the index saved above, so the search tab must keep its
  // position.
  Follow<QString>(pages, station.Search().TabCaption, [pages, searchTab](const QString& caption) {
    pages->setTabText(searchTab, caption);
  });
  browser_ = new FileBrowserPage(station);
  pages->addTab(browser_, u"Файлы на ПК"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(pages);
}

}  // namespace tw
