/*
 * Turns two observed values into system calls: the ARWindows switch writes or removes the
 * autostart entry, and Priority sets the process priority. Both run from observers that the
 * constructor registers. A refused priority or an unwritten entry is reported through the prompt.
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
  Priority.Observe([this](int row) { ApplyPriority(row); });
}

QStringList SystemIntegration::PriorityItems() {
  return {QStringLiteral("Реального времени"), QStringLiteral("Высокий"),
          QStringLiteral("Выше среднего"),     QStringLiteral("Средний"),
          QStringLiteral("Ниже среднего"),     QStringLiteral("Низкий")};
}

void SystemIntegration::ApplyPriority(int row) {
  const QStringList items = PriorityItems();
  // The row indexes the captions and becomes a Level below, so -1 or 6 leaves the priority
  // untouched.
  if (row < 0 || row >= items.size()) {
    return;
  }
  // The cast needs PriorityItems in the same order as the Level values.
  const Result applied = ProcessPriority::Apply(static_cast<ProcessPriority::Level>(row));
  if (applied) {
    return;
  }
  const int real = static_cast<int>(ProcessPriority::Current());
  Priority.Set(real);  // the box shows what the process has; applying it again changes nothing
  // items[row] was range-checked above; real was not, so value() yields an empty caption if it has
  // no row.
  prompt_.FailureBox(QStringLiteral("Приоритет «%1» не установлен: %2. Приоритет процесса: «%3».")
                         .arg(items[row], applied.error(), items.value(real)));
}

void SystemIntegration::StartWithSystem(bool on) {
  if (!on) {
    Autostart::Remove();  // a failed removal is silent
    return;
  }
  const Result written = Autostart::Write(startCommand_);
  if (!written) {
    // The switch keeps its new state.
    prompt_.FailureBox(QStringLiteral("Не удалось записать файл автозапуска «%1»: %2")
                           .arg(Autostart::EntryPath(), written.error()));
  }
}

}  // namespace tw
