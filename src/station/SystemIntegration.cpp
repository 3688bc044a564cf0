/*
 * Turns two observed values into system calls: the autostart switch writes or removes the entry,
 * and the chosen priority row is applied to the process.
 */
#include "station/SystemIntegration.h"

#include "platform/system/Autostart.h"
#include "platform/system/ProcessPriority.h"
#include "settings/StationSettings.h"
#include "station/OperatorPrompt.h"

namespace tw {

SystemIntegration::SystemIntegration(StationSettings& settings, OperatorPrompt& prompt,
                                     QStringList startCommand)
    : prompt_(prompt), startCommand_(std::move(startCommand)) {
  settings.General.ARWindows.Observe([this](bool on) { StartWithSystem(on); });
  // The row is cast straight to Level, so the list's order must match the enum; a row outside 0 to
  // Idle, such as -1, changes nothing.
  Priority.Observe([](int row) {
    if (row >= 0 && row <= static_cast<int>(ProcessPriority::Level::Idle)) {
      ProcessPriority::Apply(static_cast<ProcessPriority::Level>(row));
    }
  });
}

void SystemIntegration::StartWithSystem(bool on) {
  if (!on) {
    Autostart::Remove();  // a failed removal is silent
    return;
  }
  const Result written = Autostart::Write(startCommand_);
  if (!written) {
    prompt_.FailureBox(written.error());  // the switch keeps its new state
  }
}

}  // namespace tw
