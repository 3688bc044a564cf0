/*
 * Builds the now-playing record from the track's data, the operator's own texts or a mix of both,
 * and sends it over the listeners' service connections. Both ways of sending take their content
 * from Fields, so the choice in force at the moment of sending decides what goes out.
 */
#include "broadcast/NowPlayingAnnouncer.h"

#include "chat/Arcp.h"
#include "chat/ListenerServers.h"
#include "settings/StationSettings.h"

namespace tw {

using namespace Qt::StringLiterals;

NowPlayingAnnouncer::NowPlayingAnnouncer(ListenerServers& listeners,
                                         const StationSettings& settings)
    : listeners_(listeners), settings_(settings) {}

QStringList NowPlayingAnnouncer::RatingChoices() {
  return {u"5"_s, u"4"_s, u"3"_s, u"2"_s, u"1"_s, u"0"_s};
}

NowPlayingTrack NowPlayingAnnouncer::Fields(const NowPlayingTrack& track) const {
  switch (Content.Get()) {
    case NowPlayingContent::TrackData:
      return track;
    case NowPlayingContent::OwnText:
      // The UseOwn switches play no part here; the values must keep the member order of
      // NowPlayingTrack.
      return {OwnArtist.Get(), OwnTitle.Get(),    OwnAlbum.Get(), OwnYear.Get(),
              OwnGenre.Get(),  OwnDuration.Get(), OwnRating.Get()};
    case NowPlayingContent::Mixed:
      break;
  }
  // The switch alone decides: an own text that is empty still replaces the tag.
  const auto pick = [](const Observable<bool>& useOwn, const Observable<QString>& own,
                       const QString& tag) { return useOwn.Get() ? own.Get() : tag; };
  NowPlayingTrack mixed = track;  // the duration and the rating stay the track's
  mixed.artist = pick(UseOwnArtist, OwnArtist, track.artist);
  mixed.title = pick(UseOwnTitle, OwnTitle, track.title);
  mixed.album = pick(UseOwnAlbum, OwnAlbum, track.album);
  mixed.year = pick(UseOwnYear, OwnYear, track.year);
  mixed.genre = pick(UseOwnGenre, OwnGenre, track.genre);
  return mixed;
}

void NowPlayingAnnouncer::AnnounceTrackStart(const NowPlayingTrack& track) {
  if (!settings_.General.UpdateID3Tags.Get()) {
    return;
  }
  ListenerServers& listeners = listeners_;
  const QString record =
      Arcp::NowPlayingRecord(listeners_.NowPlayingTag.Get(), Fields(track), true);
  // The vote takes the track's rating whatever the content: with OwnText, an OwnRating of 0 and a
  // track rated 4, the record carries 0 and the vote 4.
  const QString vote = Arcp::TrackVote(track.rating);
  const std::vector<PeerConnection*> connections = listeners.Service().Connections();
  for (PeerConnection* c : connections) {
    listeners.Service().SendTo(*c, record);
    listeners.Service().SendTo(*c, vote);
  }
}

void NowPlayingAnnouncer::SendToAll() {
  ListenerServers& listeners = listeners_;
  listeners.Service().SendToAll(Arcp::NowPlayingRecord(listeners_.NowPlayingTag.Get(),
                                                       Fields(listeners.CurrentTrack()), true));
}

}  // namespace tw
