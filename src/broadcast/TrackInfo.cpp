/*
 * Fills a TrackInfo from whichever tag source suits the file, and opens the decoder only when no
 * positive length came out of that.
 */
#include "broadcast/TrackInfo.h"

#include "platform/audio/AudioDecoder.h"
#include "platform/tags/TagReader.h"

namespace tw {

TrackInfo TrackInfo::Read(const QString& path) {
  TrackInfo info;
  if (TagReader::Handles(path)) {
    const AudioTags tags = TagReader::Read(path);
    info = {tags.artist, tags.title,
            tags.album,  tags.year != 0 ? QString::number(tags.year) : QString(),
            tags.genre,  tags.seconds};
  } else {
    // This branch sets neither genre nor length, so seconds stays 0 and the decoder is asked
    // below.
    const Id3v2Frames frames = TagReader::ReadId3v2(path);
    info.artist = frames.leadArtist;
    info.title = frames.title;
    info.album = frames.album;
    info.year = frames.year != 0 ? QString::number(frames.year) : QString();
  }
  if (info.seconds <= 0) {
    // A type the tag reader does not know: the decoder tells the length.
    AudioDecoder decoder;
    // If the file does not open, seconds keeps its value.
    if (decoder.Open(path, OutputChannels::AsFile)) {
      info.seconds = int(decoder.DurationSeconds());
    }
  }
  return info;
}

}  // namespace tw
