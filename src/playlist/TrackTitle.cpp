/*
 * Builds a playlist row's title from ID3v2 frames, with "N/A" or the file name standing in for
 * what is empty.
 */
#include "playlist/TrackTitle.h"

namespace tw {

using namespace Qt::StringLiterals;

QString TrackTitle::ForAdd(const Id3v2Frames& frames, const QString& path,
                           bool fileNameForMissing) {
  const bool artist = !frames.leadArtist.isEmpty();
  const bool title = !frames.title.isEmpty();
  if (artist && title) {
    return frames.leadArtist + u" - "_s + frames.title;
  }
  if (artist) {
    return frames.leadArtist + u" - N/A"_s;
  }
  if (title) {
    return u"N/A - "_s + frames.title;
  }
  return fileNameForMissing ? name(path) : u"N/A - N/A"_s;
}

QString TrackTitle::ForRebuild(const Id3v2Frames& frames) {
  if (!frames.leadArtist.isEmpty()) {
    return frames.leadArtist + u" - "_s + frames.title;
  }
  return u"N/A - "_s + frames.title;
}

QString TrackTitle::name(const QString& path) {
  // Without a slash lastIndexOf gives -1, so mid starts at 0 and keeps the whole text.
  const QString fileName = path.mid(path.lastIndexOf(u'/') + 1);
  const qsizetype dot = fileName.lastIndexOf(u'.');
  if (dot < 0) {
    return fileName;
  }
  const QString ext = fileName.mid(dot);
  // For "my.song.mp3" the extension is ".mp3", first found at index 7, which leaves "my.song".
  return fileName.left(fileName.indexOf(ext));
}

}  // namespace tw
