#pragma once

#include <QString>
#include <vector>

#include "station/Observable.h"
#include "stream/StationStatus.h"

namespace tw {

class EncodedStream;
class StationSettings;
class StreamOutput;

// Keeps what the radio port tells browsers and MP3 players about the station up to date: the
// station's texts from its settings, the track on air, the listener count, whether the
// broadcast runs and the MP3 encoding's bitrate. Each change that alters the status publishes
// it to the stream output; a change that alters nothing publishes nothing.
//
// Thread contract: main thread only.
class StationStatusPublisher {
 public:
  // listeners: the count of the stream's listeners the status carries.
  StationStatusPublisher(StationSettings& settings, Observable<int>& listeners,
                         StreamOutput& output, const EncodedStream& mp3);
  ~StationStatusPublisher();
  StationStatusPublisher(const StationStatusPublisher&) = delete;
  StationStatusPublisher& operator=(const StationStatusPublisher&) = delete;

  // A track started: its tags, or its file's name as the title when it has none.
  void SetNowPlaying(const QString& artist, const QString& title);
  // The broadcast started (after the MP3 settings of the run are set) or ended.
  void SetOnAir(bool on);
  // The history as the station drew it for the web: the recent plays and the day's chart.
  void SetHistory(const QByteArray& recentPlays, const QByteArray& listenerChart);
  // The [Formats] settings changed (their follower tells): the offers published anew.
  void Refresh();

 private:
  StationSettings& settings_;
  Observable<int>& listeners_;
  StreamOutput& output_;
  const EncodedStream& mp3_;
  QString artist_;
  QString title_;
  QByteArray recentPlays_;
  QByteArray listenerChart_;
  bool onAir_ = false;
  StationStatus published_;
  bool publishedOnce_ = false;
  std::vector<int> textObservers_;  // RadioName, RadioDisc, RadioLink, Genre, in that order
  int listenersObserver_ = 0;
};

}  // namespace tw
