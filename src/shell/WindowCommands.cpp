#include "shell/WindowCommands.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <QWidget>

#include "playlist/Playlist.h"
#include "shell/Binding.h"
#include "shell/NamedCommand.h"
#include "station/Station.h"

using namespace Qt::StringLiterals;

namespace tw {

WindowCommands::WindowCommands(QWidget* window, Station& station) : QObject(window) {
  tw::Playlist& playlist = station.Playlist();
  const std::pair<const char16_t*, void (tw::Playlist::*)()> playlistEntries[] = {
      {u"MenuQuickLoad", &Playlist::LoadDefaultPlaylist},
      {u"MenuQuickSave", &Playlist::SaveDefaultPlaylist},
      {u"MenuRefresh", &Playlist::RefreshCommand},
      {u"MenuCheckFiles", &Playlist::CheckFiles},
  };
  for (const auto& [name, command] : playlistEntries) {
    const auto run = command;
    WireCommand(window, QString::fromUtf16(name), [&playlist, run] { (playlist.*run)(); });
  }
  // The folder of the file the current-file label shows, only when that file exists.
  WireCommand(window, u"N37"_s, [&playlist] {
    const QFileInfo file(playlist.CurrentFileLabel.Get());
    if (file.isFile()) {
      QDesktopServices::openUrl(QUrl::fromLocalFile(file.absolutePath()));
    }
  });
  // "Обновить IP" and "Локальное радио" are the publication commands'.
}

}  // namespace tw
