#pragma once

#include <QByteArray>
#include <QString>

namespace tw {

// One ICY metadata block as MP3 players read it between two runs of icy-metaint stream
// bytes: a length byte N, then N * 16 bytes holding StreamTitle='Artist - Title'; padded with
// zero bytes. Built once per track change and shared by every client.
//
// Thread contract: stateless functions, callable on any thread.
class IcyMetadataBlock {
 public:
  // The longest text a block can carry: the length byte counts 16-byte units.
  static constexpr qsizetype kMaxTextBytes = 255 * 16;

  // The block that announces this track. "Artist - Title", or the one that is not empty.
  // Control characters are dropped, and each ' becomes ’ (U+2019): players end the field at
  // the first "';", and none of them reads an escape. UTF-8, cut on a character boundary so
  // the whole StreamTitle='…'; fits kMaxTextBytes.
  static QByteArray ForTrack(const QString& artist, const QString& title);

  // The block that says "no change": a single zero byte.
  static QByteArray Unchanged();

  // The StreamTitle value ForTrack puts in the block (UTF-8, before the cut).
  static QByteArray StreamTitle(const QString& artist, const QString& title);
};

}  // namespace tw
