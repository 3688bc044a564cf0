/*
 * Connects the window's gathered player controls to the monitor and the preview player, and lets
 * the monitor's state drive its switch and its level bars. The window's widgets must exist before
 * the constructor runs, because it looks some of them up by object name.
 */
#include "shell/PlayerCommands.h"

#include <QCheckBox>
#include <QWidget>

#include "broadcast/LocalPlayers.h"
#include "broadcast/Monitor.h"
#include "broadcast/Preview.h"
#include "shell/Binding.h"
#include "shell/CommandControls.h"
#include "shell/LedBar.h"
#include "station/Station.h"

using namespace Qt::StringLiterals;

namespace tw {

PlayerCommands::PlayerCommands(QWidget* window, Station& station, const CommandControls& controls)
    : QObject(window) {
  LocalPlayers& players = station.Players();
  Monitor& monitor = players.Monitor();
  Wire(controls.listen, window, [&monitor] { monitor.Listen(); });
  Wire(controls.stopListening, window, [&monitor] { monitor.StopListening(); });
  Wire(controls.playPreview, window, [&station] {
    const PlaylistTable& table = station.Playlist().Table();
    const int row = table.SelectedRow();
    // Nothing is played unless the selected row lies inside the table.
    if (row >= 0 && row < table.Count()) {
      station.Players().Preview().PlayPreview(table.Row(row).Path);
    }
  });
  // A window without this switch is accepted; the binding is then left out.
  if (auto* panelSwitch = window->findChild<QCheckBox*>(u"sCheckBox3"_s)) {
    Bind(panelSwitch, players.MonitorPanelShown);
  }
  // Every bar with this name gets the level, wherever it stands in the window.
  for (LedBar* bar : window->findChildren<LedBar*>(u"ProgressBar7"_s)) {
    Follow<int>(bar, monitor.Level, [bar](int level) { bar->SetValue(level); });
  }
}

}  // namespace tw
