#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace tw {

// How a track left the air.
enum class TrackEnd {
  Finished,  // played to its end
  Operator,  // the operator moved on or stopped the radio
  Requests,  // enough listeners asked for another track
  Remote,    // the remote control moved on
  Failed,    // the file could not be played
};

// The word of the play history files ("end", "operator", "requests", "remote", "failed"),
// the caption the statistics page shows, and the way back from the word.
QByteArray TrackEndWord(TrackEnd end);
QString TrackEndCaption(TrackEnd end);
std::optional<TrackEnd> TrackEndFromWord(QByteArrayView word);

}  // namespace tw
