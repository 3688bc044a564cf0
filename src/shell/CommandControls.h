#pragma once

#include <QList>
#include <functional>

class QObject;

namespace tw {

// The buttons and menu entries of each window command, gathered by type from the regions that
// own them (the main menu, the tray menu, the panels, the pages), so a command reaches every
// control that offers it and none is looked up by name. Each entry is a QAction or a
// QAbstractButton.
struct CommandControls {
  using Controls = QList<QObject*>;
  Controls startRadio, stopRadio, previousTrack, nextTrack, startOver, microphone, codecs;
  Controls quickLoad, quickSave, refresh, checkFiles, currentFolder;
  Controls publish, refreshAddress, newStation, localRadio;
  Controls listen, stopListening, playPreview;
};

// Enables each control (they are built disabled, so one never wired stays visibly unusable)
// and runs `run` on its click or trigger, within `context`'s life.
void Wire(const CommandControls::Controls& controls, QObject* context,
          const std::function<void()>& run);

}  // namespace tw
