/*
 * Connects named controls anywhere in the window to the local players and their monitor, once,
 * during construction. The window's parts therefore have to be built first, and the station has to
 * outlive the window. Several names can lead to the same action, since a command may sit both in a
 * menu and on a button.
 */
#include "shell/PlayerCommands.h"

#include <QCheckBox>
#include <QWidget>

#include "broadcast/LocalPlayers.h"
#include "broadcast/Monitor.h"
#include "broadcast/Preview.h"
#include "shell/Binding.h"
#include "shell/Commands.h"
#include "shell/LedBar.h"
#include "station/Station.h"

using namespace Qt::StringLiterals;

namespace tw {

PlayerCommands::PlayerCommands(QWidget* window, Station& station) : QObject(window) {
  LocalPlayers& players = station.Players();
  Monitor& monitor = players.Monitor();
  for (const char16_t* name : {u"N106", u"sSpeedButton15"}) {
    Command(window, QString::fromUtf16(name), [&monitor] { monitor.Listen(); });
  }
  for (const char16_t* name : {u"N107", u"sSpeedButton16"}) {
    Command(window, QString::fromUtf16(name), [&monitor] { monitor.StopListening(); });
  }
  for (const char16_t* name : {u"PlayPreview1", u"ToolButton72", u"sSpeedButton8"}) {
    Command(window, QString::fromUtf16(name), [&station] {
      const PlaylistTable& table = station.Playlist().Table();
      const int row = table.SelectedRow();
      // The row is looked up at the moment of the click; with no selection, or a row past the end,
      // nothing is played.
      if (row >= 0 && row < table.Count()) {
        station.Players().Preview().PlayPreview(table.Row(row).Path);
      }
    });
  }
  // A window without this switch is accepted and simply gets no binding.
  if (auto* panelSwitch = window->findChild<QCheckBox*>(u"sCheckBox3"_s)) {
    Bind(panelSwitch, players.MonitorPanelShown);
  }
  // Covers the meters of this name present now, including the one NowPlayingPanel creates without
  // a source.
  for (LedBar* bar : window->findChildren<LedBar*>(u"ProgressBar7"_s)) {
    Follow<int>(bar, monitor.Level, [bar](int level) { bar->SetValue(level); });
  }
}

}  // namespace tw
