#pragma once

#include "station/OperatorPrompt.h"

namespace tw {

// The operator of a station without a window: every message goes to standard error, every
// question takes its safe answer (No) and no file is ever chosen.
class HeadlessPrompt : public OperatorPrompt {
 public:
  void Error(const QString& message, int kind) override;
  void Message(const QString& text) override;
  void FailureBox(const QString& text) override;
  bool Question(const QString& text, const QString& caption) override;
  QString OpenFileName(const QString& caption, const QString& filter) override;
  QStringList OpenFileNames(const QString& caption, const QString& filter) override;
  QString SaveFileName(const QString& caption, const QString& filter,
                       const QString& defaultSuffix) override;
  QString ExistingFolder(const QString& caption) override;
};

}  // namespace tw
