#pragma once

#include <QStringList>

#include "station/Observable.h"

namespace tw {

class OperatorPrompt;
class StationSettings;

// The station's place in the desktop session: the autostart entry that "Запускать вместе с
// Windows" (ARWindows) writes and removes, and the process priority of "Приоритет". Setting
// ARWindows on, also when options.ini restores it at start-up, writes the entry again. Main
// thread only.
class SystemIntegration {
 public:
  // The rows of the priority list; "Средний" at start, not stored.
  static constexpr int kNormalPriority = 3;
  static QStringList PriorityItems();

  // startCommand: the program's full path and the arguments that start this station again.
  SystemIntegration(StationSettings& settings, OperatorPrompt& prompt, QStringList startCommand);

  // sComboBox5. A row the system refuses goes back to the one the process really has, and the
  // operator is told why.
  Observable<int> Priority{kNormalPriority};

 private:
  void StartWithSystem(bool on);
  void ApplyPriority(int row);

  OperatorPrompt& prompt_;
  QStringList startCommand_;
};

}  // namespace tw
