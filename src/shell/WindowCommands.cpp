/*
 * Connects controls gathered by the window to what they run: four playlist commands, and the
 * opening of the current file's folder. All the work is done in the constructor through Wire().
 */
#include "shell/WindowCommands.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <QWidget>

#include "platform/system/LocalPath.h"
#include "playlist/Playlist.h"
#include "shell/Binding.h"
#include "shell/CommandControls.h"
#include "station/Station.h"

using namespace Qt::StringLiterals;

namespace tw {

WindowCommands::WindowCommands(QWidget* window, Station& station, const CommandControls& controls)
    : QObject(window) {
  tw::Playlist& playlist = station.Playlist();
  // Pairs each set of controls with a Playlist method, so a further command without arguments
  // needs just one more row.
  const std::pair<const CommandControls::Controls*, void (tw::Playlist::*)()> playlistEntries[] = {
      {&controls.quickLoad, &Playlist::LoadDefaultPlaylist},
      {&controls.quickSave, &Playlist::SaveDefaultPlaylist},
      {&controls.refresh, &Playlist::RefreshCommand},
      {&controls.checkFiles, &Playlist::CheckFiles},
  };
  for (const auto& [entries, command] : playlistEntries) {
    // A plain copy for the lambda, since structured bindings cannot be captured before C++20. The
    // playlist is held by reference and must outlive the wired controls.
    const auto run = command;
    Wire(*entries, window, [&playlist, run] { (playlist.*run)(); });
  }
  // The folder of the file the current-file label shows, only when that file exists.
  Wire(controls.currentFolder, window, [&playlist] {
    const QString file = playlist.CurrentFileLabel.Get();
    if (LocalPath::IsFile(file)) {
      QDesktopServices::openUrl(LocalPath::FileUrl(QFileInfo(file).absolutePath()));
    }
  });
  // "Обновить IP" and "Локальное радио" are the publication commands'.
}

}  // namespace tw
