#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <clocale>
#include <memory>

#include "broadcast/RadioControl.h"
#include "platform/system/SignalWatcher.h"
#include "platform/system/StationFolder.h"
#include "platform/text/TextToInt.h"
#include "shell/MainWindow.h"
#include "shell/QtTranslation.h"
#include "shell/ShellPrompt.h"
#include "station/DemoContent.h"
#include "station/HeadlessPrompt.h"
#include "station/Station.h"

namespace {

// Without a window: a headless run, and the answers that need no display (the help and the
// version are printed and the program ends).
bool WantsHeadless(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    for (const char* option :
         {"--headless", "--help", "-h", "-?", "--help-all", "--version", "-v"}) {
      if (qstrcmp(argv[i], option) == 0) {
        return true;
      }
    }
  }
  return false;
}

int Fail(const QString& text) {
  QTextStream(stderr) << text << Qt::endl;
  return 1;
}

int RunHeadless(QCoreApplication& app, const tw::StationOptions& options) {
  tw::HeadlessPrompt prompt;
  tw::Station station(options, prompt);
  tw::SignalWatcher watcher;
  auto stop = [&] {
    station.Close();
    app.quit();
  };
  QObject::connect(&watcher, &tw::SignalWatcher::TerminationRequested, &app, stop);
  QObject::connect(&watcher, &tw::SignalWatcher::ReloadRequested, &app,
                   [&] { station.Radio().ReloadCertificate(); });
  QObject::connect(&station, &tw::Station::ExitRequested, &app, stop);
  station.Start();
  // One line on standard output tells a supervisor (or a test) that the station is up.
  QTextStream(stdout) << QStringLiteral("Ostrel Tonwell Station %1 running in %2")
                             .arg(QStringLiteral(TW_VERSION), options.folder)
                      << Qt::endl;
  const int rc = app.exec();
  station.Close();
  // The counters a supervisor's log keeps of the run (the info page's, for a station
  // without one).
  QTextStream(stdout) << QStringLiteral("Ostrel Tonwell Station stopped: %1 chat messages")
                             .arg(station.Stats().ChatMessageCount)
                      << Qt::endl;
  station.Destroy();
  return rc;
}

int RunWindow(QApplication& app, const tw::StationOptions& options) {
  tw::InstallQtTranslation(app);
  tw::ShellPrompt prompt;
  tw::Station station(options, prompt);
  tw::MainWindow window(station);
  prompt.SetParent(&window);
  tw::SignalWatcher watcher;
  QObject::connect(&watcher, &tw::SignalWatcher::TerminationRequested, &window,
                   [&] { window.close(); });
  QObject::connect(&watcher, &tw::SignalWatcher::ReloadRequested, &window,
                   [&] { station.Radio().ReloadCertificate(); });
  station.Start();
  window.show();
  const int rc = app.exec();
  station.Close();
  station.Destroy();
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  const bool headless = WantsHeadless(argc, argv);
  // Qt's own event dispatcher: GLib's costs grow with every open socket, and a station holds
  // thousands of listener connections (measured: 5,000 players admitted in 32 s instead of
  // 85 s, a departure announced to all in 7 ms instead of 338 ms).
  if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) {
    qputenv("QT_NO_GLIB", "1");
  }
  std::unique_ptr<QCoreApplication> app;
  if (headless) {
    app = std::make_unique<QCoreApplication>(argc, argv);
  } else {
    // No display name: Qt would append it to every window caption.
    app = std::make_unique<QApplication>(argc, argv);
    // The desktop (a Wayland compositor above all) matches the window to its desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral(TW_APP_ID));
  }
  // The embedded player (libmpv) starts only with numbers formatted the C way. Set once, after
  // the application object took the user's locale and before any thread of ours starts:
  // setlocale is not safe while other threads run.
  std::setlocale(LC_NUMERIC, "C");
  QCoreApplication::setApplicationName(QStringLiteral("tonwell-station"));
  QCoreApplication::setApplicationVersion(QStringLiteral(TW_VERSION));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Ostrel Tonwell Station"));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption home(QStringLiteral("home"),
                                QStringLiteral("The station folder (settings, lists, report)."),
                                QStringLiteral("DIR"));
  const QCommandLineOption headlessOption(QStringLiteral("headless"),
                                          QStringLiteral("Run without a window."));
  const QCommandLineOption chatPort(
      QStringLiteral("chat-port"), QStringLiteral("Port of the chat server."), QStringLiteral("N"));
  const QCommandLineOption servicePort(QStringLiteral("service-port"),
                                       QStringLiteral("Port of the service server."),
                                       QStringLiteral("N"));
  const QCommandLineOption radioPort(QStringLiteral("radio-port"),
                                     QStringLiteral("Port of the radio stream for this run (not "
                                                    "saved)."),
                                     QStringLiteral("N"));
  const QCommandLineOption demo(QStringLiteral("demo"),
                                QStringLiteral("Fill an empty station with sample tracks and "
                                               "start the broadcast."));
  const QCommandLineOption chatDialect(QStringLiteral("chat-dialect"),
                                       QStringLiteral("The chat protocol for this run: arcp1 or "
                                                      "arcp2 (not saved)."),
                                       QStringLiteral("arcp1|arcp2"));
  const QCommandLineOption remoteControl(
      QStringLiteral("remote-control"),
      QStringLiteral("Switch on the remote control by instant messages once started."));
  parser.addOptions(
      {home, headlessOption, chatPort, servicePort, radioPort, demo, chatDialect, remoteControl});
  parser.process(*app);

  tw::StationOptions options;
  options.headless = headless;
  options.demo = parser.isSet(demo);
  options.remoteControl = parser.isSet(remoteControl);
  if (parser.isSet(chatPort)) {
    options.chatPort = tw::TextToInt(parser.value(chatPort));
  }
  if (parser.isSet(servicePort)) {
    options.servicePort = tw::TextToInt(parser.value(servicePort));
  }
  if (parser.isSet(radioPort)) {
    bool ok = false;
    const int port = parser.value(radioPort).toInt(&ok);
    if (!ok || port < 0 || port > 65535) {
      return Fail(QStringLiteral("--radio-port: a port number from 0 to 65535, not \"") +
                  parser.value(radioPort) + u'"');
    }
    options.radioPort = port;
  }
  if (parser.isSet(chatDialect)) {
    const QString dialect = parser.value(chatDialect).toLower();
    if (dialect == QStringLiteral("arcp1")) {
      options.chatDialect = tw::ChatDialect::Arcp1;
    } else if (dialect == QStringLiteral("arcp2")) {
      options.chatDialect = tw::ChatDialect::Arcp2;
    } else {
      return Fail(QStringLiteral("--chat-dialect: arcp1 or arcp2, not \"") +
                  parser.value(chatDialect) + u'"');
    }
  }
  const tw::Result folder = tw::StationFolder::Resolve(
      parser.value(home), QCoreApplication::applicationDirPath(), &options.folder);
  if (!folder) {
    return Fail(folder.error());
  }

  // The autostart entry starts this program on this station again.
  options.startCommand = QStringList{QCoreApplication::applicationFilePath()};
  if (parser.isSet(home)) {
    options.startCommand << QStringLiteral("--home") << options.folder;
  }

  if (options.demo) {
    // Sample tracks and their playlist.txt; the start-up then loads it and starts the radio.
    const tw::Result filled = tw::DemoContent::Fill(options.folder);
    if (!filled) {
      return Fail(filled.error());
    }
  }
  if (headless) {
    return RunHeadless(*app, options);
  }
  return RunWindow(static_cast<QApplication&>(*app), options);
}
