#include "shell/ListenersPage.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "shell/Binding.h"
#include "shell/PlaceholderPage.h"
#include "station/Station.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

void CaptionFrom(QTabWidget* pages, int index, Observable<QString>& caption) {
  Follow<QString>(pages, caption,
                  [pages, index](const QString& text) { pages->setTabText(index, text); });
}

}  // namespace

ListenersPage::ListenersPage(Station& station, QWidget* parent) : QWidget(parent) {
  auto* pages = new QTabWidget(this);
  pages->setObjectName(u"PageControlListeners"_s);
  const int chat = pages->addTab(new PlaceholderPage(u"PageChat"_s), QString());
  const int radio = pages->addTab(new PlaceholderPage(u"PageRadioListeners"_s), QString());
  CaptionFrom(pages, chat, station.ChatTabCaption);
  CaptionFrom(pages, radio, station.RadioTabCaption);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(pages);
}

}  // namespace tw
