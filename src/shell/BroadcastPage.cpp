#include "shell/BroadcastPage.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "shell/PlaceholderPage.h"

using namespace Qt::StringLiterals;

namespace tw {

BroadcastPage::BroadcastPage(QWidget* parent) : QWidget(parent) {
  auto* pages = new QTabWidget(this);
  pages->setObjectName(u"PageControlBroadcast"_s);
  pages->addTab(new PlaceholderPage(u"PagePlaylist"_s), u"Плейлист"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(pages);
}

}  // namespace tw
