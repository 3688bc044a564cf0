#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

#include "live/LiveSettings.h"
#include "platform/system/MainThreadWake.h"
#include "station/Observable.h"
#include "stream/LiveGate.h"

namespace tw {

class EventReport;
class LiveSource;
class NowPlayingAnnouncer;
class RadioControl;
class ShowRecorder;

// Live presenters from anywhere: a source client (a presenter's DJ program, ffmpeg) sends its
// stream to the radio port, and its sound takes the playlist's place on air until it leaves,
// goes silent for the dead-air time, or the operator ends it; then the playlist plays on from
// where it paused. The titles (ICY, the listen page, the players' now-playing) show the
// presenter and the titles the source sends; the report tells who came and went; the main
// panel shows who is live, since when and how loud. Beside it, the air may be recorded.
//
// Thread contract: main thread only. The gate's events come from the stream server thread and
// are posted here.
class LiveInput : public QObject {
  Q_OBJECT
 public:
  static constexpr char16_t kConnected[] = u"Прямой эфир: %1 подключен";
  static constexpr char16_t kDisconnected[] = u"Прямой эфир: %1 отключен";
  static constexpr char16_t kSilent[] = u"Прямой эфир: %1 молчит %2 с, эфир возвращен плейлисту";

  // stationFolder: where the recordings go when no folder is set (its "records");
  // deadAirSeconds: the station's dead-air time (0: none), a show's silence counted by it.
  LiveInput(EventReport& report, RadioControl& radio, NowPlayingAnnouncer& announcer,
            const QString& stationFolder, const Observable<int>& deadAirSeconds,
            QObject* parent = nullptr);
  ~LiveInput() override;

  LiveSettings Settings;

  // Who is live ("" while the playlist plays), who waits for "Принять", for how long the
  // show has run ("0:00"), and its level 0..100.
  Observable<QString> LiveName;
  Observable<QString> WaitingName;
  Observable<QString> LiveTime{QStringLiteral("0:00")};
  Observable<int> LiveLevel{0};
  // The title the source sent last.
  Observable<QString> LiveTitle;

  // "Принять": the waiting source takes the air.
  void TakeAir();
  // "Завершить прямой эфир": the source is let go and the playlist plays on.
  void EndLive();
  // The recording's file now or last ("" before the first).
  QString RecordingFile() const;

 private:
  struct Relay;
  void Configure();
  void OnConnected(quint64 id, const QString& name, std::shared_ptr<LiveSource> source);
  void OnDisconnected(quint64 id, const QString& name);
  void OnTitle(quint64 id, const QString& title);
  void OnTick();
  void ShowTitles();
  void HandBack();
  // Starts or ends the recording as the settings and the show say.
  void ApplyRecording();
  QString RecordFolder() const;

  EventReport& report_;
  RadioControl& radio_;
  NowPlayingAnnouncer& announcer_;
  QString stationFolder_;
  const Observable<int>& deadAirSeconds_;
  LiveGate gate_;
  std::unique_ptr<ShowRecorder> recorder_;
  MainThreadWake wake_;  // before the relay that posts through it
  std::shared_ptr<Relay> relay_;
  QTimer ticker_;
  quint64 id_ = 0;  // the source connected now (0: none)
  QString name_;
  std::shared_ptr<LiveSource> source_;
  bool onAir_ = false;
  QDateTime since_;
};

}  // namespace tw
