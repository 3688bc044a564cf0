#pragma once

#include <QByteArray>
#include <QString>
#include <array>

#include "platform/audio/StreamFormat.h"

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
  // The encoded streams of the radio port: whether each is offered, at what bitrate, and (in
  // the answers of the stream thread) its listeners now.
  struct Offer {
    bool on = true;
    int kbps = 0;
    int listeners = 0;
    bool operator==(const Offer&) const = default;
  };
  std::array<Offer, kStreamFormats.size()> offers = {
      {{true, 128, 0}, {true, 64, 0}, {true, 96, 0}, {true, 64, 0}}};
  // The station's history as it draws it: the recent plays (the body of /history.json) and
  // the last day's listeners (/listeners.svg); empty until it has drawn them.
  QByteArray recentPlays;
  QByteArray listenerChart;

  // The main MP3 stream is always offered, at mp3Kbps.
  Offer OfferOf(StreamFormat f) const {
    Offer o = offers[IndexOf(f)];
    if (f == StreamFormat::Mp3) {
      o.on = true;
      o.kbps = mp3Kbps;
    }
    return o;
  }

  bool operator==(const StationStatus&) const = default;
};

}  // namespace tw
