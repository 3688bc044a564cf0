/*
 * Fills the status bar with two fixed-width sections, each an eliding label bound to one of the
 * station's observable texts. Section builds and binds a label; the constructor calls it once per
 * text, and that order sets their places from left to right.
 */
#include "shell/StationStatusBar.h"

#include <QLabel>

#include "chat/ChatRelay.h"
#include "shell/Binding.h"
#include "shell/ElidedLabel.h"
#include "station/Station.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

QLabel* Section(QStatusBar* bar, const QString& name, int width, Observable<QString>& text) {
  auto* section = new ElidedLabel(bar);
  section->setObjectName(name);
  section->setFixedWidth(width);
  section->setTextFormat(Qt::PlainText);  // the chat section shows a listener's text
  BindText(section, text);
  bar->addWidget(section);
  return section;
}

}  // namespace

StationStatusBar::StationStatusBar(Station& station, QWidget* parent) : QStatusBar(parent) {
  setObjectName(u"StatusBar1"_s);
  Section(this, u"StatusBar1Panel0"_s, kMessageWidth, station.StatusMessage);
  Section(this, u"StatusBar1Panel1"_s, kChatWidth, station.Relay().StatusChat);
}

}  // namespace tw
