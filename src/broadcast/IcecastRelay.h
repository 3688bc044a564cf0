#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "platform/net/ShoutConnection.h"
#include "platform/system/MainThreadWake.h"
#include "station/Observable.h"

namespace tw {

class IcecastSource;
class Mp3Stream;
class EventReport;
class StationSettings;

// The station's feed of an Icecast 2 server, on the station's side: at the broadcast's start
// (when [Icecast] Enabled is on) it builds the source's target from the [Icecast] settings and
// the station data (name, description, genre, link), attaches the source to the MP3 encoding
// and starts it; at the stop it leaves. Each connect, loss and refusal becomes a report line
// ("Icecast: ...") and the status bar's text.
//
// Thread contract: main thread only; the source's events arrive here queued.
class IcecastRelay : public QObject {
  Q_OBJECT
 public:
  // The MP3 bitrates offered, kbit/s; another value is taken as the nearest of them.
  static constexpr int kBitrates[] = {64, 96, 112, 128, 160, 192, 256, 320};
  static constexpr int kDefaultBitrate = 128;

  // status: the status bar's first section, where the relay's failures show.
  IcecastRelay(const StationSettings& settings, EventReport& report, Observable<QString>& status,
               Mp3Stream& mp3, QObject* parent = nullptr);
  ~IcecastRelay() override;

  // The broadcast started: connects when so set. The settings are read now.
  void RadioStarted();
  // The broadcast stops: leaves the server.
  void RadioStopped();
  bool Running() const;
  bool Connected() const { return connected_; }
  // The target the settings give (for the page and the tests); the password included.
  ShoutTarget Target() const;
  // "host:port/mount" as the report names the server.
  QString Where() const;
  // What makes the settings name no server (an empty Host, or one written as a URL), in the
  // operator's words; empty when they can be tried.
  static QString SettingsProblem(const ShoutTarget& target);
  // The bitrate of the settings' text, held to the offered ones.
  static int BitrateOf(const QString& text);

 private:
  void Tell(const QString& line);

  const StationSettings& settings_;
  EventReport& report_;
  Observable<QString>& status_;
  Mp3Stream& mp3_;
  MainThreadWake back_;  // the workers' events reach this thread through it; outlives them
  std::unique_ptr<IcecastSource> source_;
  QString where_;
  int run_ = 0;  // the source's run whose events count
  bool connected_ = false;
};

}  // namespace tw
