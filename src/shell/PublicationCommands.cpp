/*
 * Connects the gathered controls and a set of named labels to the station's publication and
 * connectivity services. The constructor wires the commands, then installs this object as event
 * filter on labels it finds by object name in the window. From then on eventFilter tells the
 * labels apart by pointer: the status label raises the address notice, the others put text on the
 * clipboard.
 */
#include "shell/PublicationCommands.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QWidget>

#include "broadcast/RadioControl.h"
#include "publication/Connectivity.h"
#include "publication/Publication.h"
#include "shell/Binding.h"
#include "shell/CommandControls.h"
#include "shell/NewStationDialog.h"
#include "station/Station.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// The read-only panels whose caption a click copies.
constexpr const char16_t* kCopiedPanels[] = {
    u"Label11", u"Panel14", u"Label6",      u"Panel29",     u"Panel27", u"Panel28",
    u"Panel24", u"Panel25", u"StaticText1", u"StaticText2", u"Panel10", u"Label12",
    u"Label24", u"Label23", u"Panel2",      u"Panel7",      u"Panel26"};

}  // namespace

PublicationCommands::PublicationCommands(QWidget* window, Station& station,
                                         const CommandControls& controls)
    : QObject(window), station_(station), dialog_(new NewStationDialog(station, window)) {
  Publication& publication = station.Publication();
  Connectivity& links = station.Connectivity();
  Wire(controls.publish, window, [&publication] { publication.PublishAddressForOperator(); });
  Wire(controls.refreshAddress, window, [&links] { links.RefreshAddress(); });
  Wire(controls.newStation, window, [this] { dialog_->ShowCentred(); });
  // "Локальное радио": the start of the broadcast then publishes nothing.
  for (QObject* control : controls.localRadio) {
    // Entries of the list that are not a QAction are passed over.
    if (auto* local = qobject_cast<QAction*>(control)) {
      local->setEnabled(true);
      Bind(local, station.Settings().Radio.LocalMode);
    }
  }

  if (auto* indicator = window->findChild<QLabel*>(u"Label12"_s)) {
    BindText(indicator, links.LinkState);
  }
  // The search takes every label with the name, so panels that share one are all covered; a name
  // with no label is skipped.
  for (const char16_t* name : kCopiedPanels) {
    for (QLabel* panel : window->findChildren<QLabel*>(QString::fromUtf16(name))) {
      panel->installEventFilter(this);
    }
  }
  // Label11 already got its filter in the loop above; the pointer only lets eventFilter recognise
  // it. When the label is absent it stays null and matches no event.
  address_ = window->findChild<QLabel*>(u"Label11"_s);
  if (auto* status = window->findChild<QLabel*>(u"LabelStatus"_s)) {
    status_ = status;
    status->installEventFilter(this);
  }
}

// Qt delivers a double click as press, release, double click, release. On the address panel the
// first release copies the caption, the double click replaces it with the stream URL, and the flag
// makes the last release leave that URL alone. Every path returns false, so the label still
// receives its events.
bool PublicationCommands::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick && watched == address_) {
    afterDoubleClick_ = true;
    QGuiApplication::clipboard()->setText(station_.Radio().ListenerUrl());
    return false;
  }
  if (event->type() != QEvent::MouseButtonRelease) {
    return false;
  }
  if (afterDoubleClick_) {
    // The second click of a double click is not a click of its own.
    afterDoubleClick_ = false;
    return false;
  }
  if (watched == status_) {
    station_.Connectivity().NotifyAddress();
  } else if (auto* panel = qobject_cast<QLabel*>(watched)) {
    QGuiApplication::clipboard()->setText(panel->text());
  }
  return false;
}

}  // namespace tw
