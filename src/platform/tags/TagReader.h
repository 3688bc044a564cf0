#pragma once

#include <QString>

namespace tw {

// What the ID3v2 frame reader gives: the frames the playlist titles and the tag panel show.
struct Id3v2Frames {
  // The path names a regular file. The reader checks this before it opens anything (a FIFO
  // would block the open), so a caller that needs the same answer can take it from here.
  bool isFile = false;
  bool found = false;  // the file holds an ID3v2 tag
  // The first value of the lead-artist frame: values are separated by "/" in ID3v2.3 (and
  // older) tags and by a zero character in ID3v2.4 tags.
  QString leadArtist;
  QString title;
  QString album;
  int year = 0;  // 0 when absent
};

// The frames a reading of an ID3v2 tag takes: all of Id3v2Frames, or only the lead artist and
// the title (what a list of titles shows; album and year stay empty).
enum class Id3v2Scope { kAll, kTitle };

// What the tag and audio-property reader gives. A file it cannot read, or of a type it does
// not handle, gives empty texts and zeros.
struct AudioTags {
  QString title;
  QString artist;
  QString album;
  QString genre;
  QString comment;
  int year = 0;
  int track = 0;
  int seconds = 0;  // duration
  int bitrate = 0;  // kbit/s
};

// Tag reading on TagLib. Every text comes back in the Windows-1251 repertoire: a character
// the station's code page cannot hold is already "?", so what the table shows is what
// playlist.txt and the wire carry. Stateless and safe to call from any thread; each call opens
// and closes the file; never throws, whatever the file holds.
class TagReader {
 public:
  // The ID3v2 tag at the start of any file (whatever its extension); nothing is decoded.
  static Id3v2Frames ReadId3v2(const QString& path, Id3v2Scope scope = Id3v2Scope::kAll);
  // Tags and audio properties of ".mp3", ".wma", ".m4a", ".flac", ".wv" and ".ogg" files.
  static AudioTags Read(const QString& path);
  // Both of the above; an MP3 file is opened once for the two.
  struct Both {
    AudioTags tags;
    Id3v2Frames frames;
  };
  static Both ReadBoth(const QString& path);
  // The file's extension is one the tag and audio-property reader handles.
  static bool Handles(const QString& path);
};

}  // namespace tw
