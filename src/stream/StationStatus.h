#pragma once

#include <QByteArray>
#include <QString>

namespace tw {

// What the radio port tells browsers and MP3 players about the station: a plain snapshot the
// station fills on the main thread from its data and hands to the stream thread through
// StationStatusBox. Texts are held decoded; each answer encodes them as UTF-8.
struct StationStatus {
  QString name;
  QString description;
  QString link;
  QString genre;
  QString artist;  // now playing
  QString title;
  int listeners = 0;
  qint64 slowListenersDropped = 0;  // since the station started
  bool onAir = false;
  int mp3Kbps = 128;  // the MP3 encoder's bitrate, announced as icy-br
  // The station's history as it draws it: the recent plays (the body of /history.json) and
  // the last day's listeners (/listeners.svg); empty until it has drawn them.
  QByteArray recentPlays;
  QByteArray listenerChart;

  bool operator==(const StationStatus&) const = default;
};

}  // namespace tw
