#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <memory>

#include "platform/audio/StreamFormat.h"
#include "platform/net/ShoutConnection.h"
#include "platform/system/MainThreadWake.h"
#include "station/Observable.h"

namespace tw {

class IcecastSource;
class EncodedStream;
class EventReport;
class StationSettings;

// The station's feed of an Icecast 2 server, on the station's side: at the broadcast's start
// (when [Icecast] Enabled is on) it builds a source's target for each format whose mount the
// [Icecast] settings name (Mount for MP3, MountLow, MountOpus; empty: not sent) from those
// settings and the station data (name, description, genre, link), attaches each source to its
// encoding and starts it; each source is a connection of its own with its own retries. At the
// stop they leave. Each connect, loss and refusal becomes a report line ("Icecast: ...") and
// the status bar's text.
//
// Thread contract: main thread only; the sources' events arrive here queued.
class IcecastRelay : public QObject {
  Q_OBJECT
 public:
  // The MP3 bitrates offered, kbit/s; another value is taken as the nearest of them.
  static constexpr int kBitrates[] = {64, 96, 112, 128, 160, 192, 256, 320};
  static constexpr int kDefaultBitrate = 128;
  using Encodings = std::function<EncodedStream&(StreamFormat)>;

  // status: the status bar's first section, where the relay's failures show.
  IcecastRelay(const StationSettings& settings, EventReport& report, Observable<QString>& status,
               Encodings encodings, QObject* parent = nullptr);
  ~IcecastRelay() override;

  // The broadcast started: connects when so set. The settings are read now.
  void RadioStarted();
  // The broadcast stops: leaves the server.
  void RadioStopped();
  // The operator switched a format ([Formats]) on or off while on air: its mount leaves the
  // server, or comes (when the settings name one).
  void FormatSwitched(StreamFormat format);
  bool Running() const;
  // Whether the MP3 mount's connection is up (of a format: that mount's).
  bool Connected(StreamFormat format = StreamFormat::Mp3) const;
  // The target the settings give for a format (for the page and the tests); the password
  // included. An empty mount: the format is not sent.
  ShoutTarget Target(StreamFormat format = StreamFormat::Mp3) const;
  // "host:port/mount" as the report names the server.
  QString Where(StreamFormat format = StreamFormat::Mp3) const;
  // What makes the settings name no server (an empty Host, or one written as a URL), in the
  // operator's words; empty when they can be tried.
  static QString SettingsProblem(const ShoutTarget& target);
  // The bitrate of the settings' text, held to the offered ones.
  static int BitrateOf(const QString& text);

 private:
  struct Mount {
    std::unique_ptr<IcecastSource> source;
    QString where;
    int run = 0;  // the source's run whose events count
    bool connected = false;
  };
  void Tell(const QString& line);
  QString MountOf(StreamFormat format) const;
  // Whether the station offers the format now (the main MP3 stream always).
  bool Offered(StreamFormat format) const;
  // told: whether the settings' problem was told already in this pass.
  void StartMount(StreamFormat format, bool& told);
  // Whether the mount was running.
  bool StopMount(StreamFormat format);

  const StationSettings& settings_;
  EventReport& report_;
  Observable<QString>& status_;
  Encodings encodings_;
  MainThreadWake back_;  // the workers' events reach this thread through it; outlives them
  std::array<Mount, kStreamFormats.size()> mounts_;
  bool onAir_ = false;  // started with [Icecast] Enabled and not stopped since
};

}  // namespace tw
