#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "chat/ChatDialect.h"

namespace tw {

// What the command line says about this run.
struct StationOptions {
  QString folder;  // the resolved station folder (absolute)
  bool headless = false;
  bool demo = false;
  bool remoteControl = false;  // --remote-control: "Удаленное управление" ticked after start-up
  std::optional<int> chatPort;
  std::optional<int> servicePort;
  // --radio-port: the radio port for this run; the stored "Port" stays what it was.
  std::optional<int> radioPort;
  // --chat-dialect: the dialect chosen for this run, as the operator would choose it (unsaved).
  std::optional<ChatDialect> chatDialect;
  // Where the per-user key that protects stored secrets lives; empty: the user's config folder.
  QString keyFolder;
  // The program's full path and the arguments that start this station again (the autostart
  // entry's command); empty: this program without arguments.
  QStringList startCommand;
};

}  // namespace tw
