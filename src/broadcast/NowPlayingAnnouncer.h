#pragma once

#include <QString>

#include "chat/NowPlayingTrack.h"
#include "station/Observable.h"

namespace tw {

class ListenerServers;
class StationSettings;

// What the now-playing record carries ("Текст в ID3 заголовках радио").
enum class NowPlayingContent {
  TrackData = 0,  // RadioButton7 "Данные песни"
  OwnText = 1,    // RadioButton8 "Собственный текст"
  Mixed = 2,      // RadioButton13 "ID3 данные + собственный текст"
};

// The now-playing announcements to the service connections: at each track start (record, then
// "#VOTE" with the rating) and on "Отправить всем" (record only), in the content the operator
// chose. The switches and own-text editors are unstored state with their start values; the
// one stored switch is [General] UpdateID3Tags. Main thread only.
class NowPlayingAnnouncer {
 public:
  NowPlayingAnnouncer(ListenerServers& listeners, const StationSettings& settings);

  Observable<NowPlayingContent> Content{NowPlayingContent::TrackData};
  Observable<QString> OwnArtist;                            // Edit14
  Observable<QString> OwnTitle;                             // Edit15
  Observable<QString> OwnAlbum;                             // Edit16
  Observable<QString> OwnYear;                              // Edit17
  Observable<QString> OwnGenre;                             // Edit18
  Observable<QString> OwnDuration{QStringLiteral("0:00")};  // Edit19
  Observable<QString> OwnRating{QStringLiteral("0")};       // ComboBox1
  Observable<bool> UseOwnArtist{true};                      // CheckBox56
  Observable<bool> UseOwnTitle{true};                       // CheckBox57
  Observable<bool> UseOwnAlbum{true};                       // CheckBox58
  Observable<bool> UseOwnYear{true};                        // CheckBox59
  Observable<bool> UseOwnGenre{true};                       // CheckBox60

  // The choices of the own rating, in their order.
  static QStringList RatingChoices();

  // The track-start routine's announcement: does nothing while UpdateID3Tags is off;
  // otherwise, to every service connection, the record of the chosen content for this track,
  // then "#VOTE" with its rating. The chat connections get nothing.
  void AnnounceTrackStart(const NowPlayingTrack& track);
  // "Отправить всем" (Button30): the record of the track now playing to every service
  // connection, whatever UpdateID3Tags says.
  void SendToAll();

  // The record's fields for this track in the chosen content.
  NowPlayingTrack Fields(const NowPlayingTrack& track) const;

 private:
  ListenerServers& listeners_;
  const StationSettings& settings_;
};

}  // namespace tw
