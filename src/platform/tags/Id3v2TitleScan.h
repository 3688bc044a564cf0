#pragma once

#include <QByteArrayView>
#include <QString>

namespace tw {

// The lead artist's and the title's frames of an ID3v2.3 or ID3v2.4 tag, read from the first
// bytes of a file without building the tag: the two texts a list of titles shows, for the
// price of one read. It reads only the plain form of a tag; a tag in any other form (another
// version, unsynchronised, an extended header, frames with format flags, text it cannot be
// sure to decode as TagLib does) is left to TagLib, so both always give the same texts.
//
// Pure functions of their input; any thread.
class Id3v2TitleScan {
 public:
  enum class Outcome {
    kRead,      // the texts are in leadArtistFields and title (either may be empty)
    kNoTag,     // the bytes do not begin with an ID3v2 tag
    kNeedMore,  // a plain tag, longer than the bytes given: give it whole (TagSize)
    kAskTagLib  // a tag in a form this scan does not read
  };
  struct Texts {
    QString leadArtist;  // the first value of the lead-artist frame, as TagLib splits it
    QString title;       // the title frame's values, joined by spaces as TagLib joins them
    int majorVersion = 0;
  };

  // The whole tag's size (its header included) from its first 10 bytes; 0 when they are not
  // the header of a tag.
  static qsizetype TagSize(QByteArrayView head);
  static Outcome Scan(QByteArrayView bytes, Texts& out);
};

}  // namespace tw
