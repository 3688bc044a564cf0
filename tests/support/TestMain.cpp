#include <gtest/gtest.h>

#include <clocale>
#include <memory>

#include "platform/audio/BuiltInPlayer.h"
#include "platform/audio/EmbeddedPlayer.h"
#include "platform/audio/NullPlayback.h"

#ifdef TW_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv) {
  // Shell tests draw nowhere; keep that true even when run by hand from a desktop.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The local players never reach a sound card in a test: the null device, null outputs.
  tw::BuiltInPlayer::SetDefaultOutputFactory(
      [](const tw::PlaybackSettings&) { return std::make_unique<tw::NullPlayback>(); });
  tw::EmbeddedPlayer::SetDefaultOutputs(QStringLiteral("null"), QStringLiteral("null"));
  TestApplication app(argc, argv);
  // The embedded player (libmpv) starts only with numbers formatted the C way. Set once, after
  // the application object took the user's locale and before any thread of ours starts:
  // setlocale is not safe while other threads run (as main() does).
  std::setlocale(LC_NUMERIC, "C");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
