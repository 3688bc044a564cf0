#include "shell/BroadcastPage.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "shell/PlaylistPage.h"

using namespace Qt::StringLiterals;

namespace tw {

BroadcastPage::BroadcastPage(Station& station, QWidget* parent) : QWidget(parent) {
  auto* pages = new QTabWidget(this);
  pages->setObjectName(u"PageControlBroadcast"_s);
  playlist_ = new PlaylistPage(station);
  playlist_->setObjectName(u"PagePlaylist"_s);
  pages->addTab(playlist_, u"Плейлист"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(pages);
}

}  // namespace tw
