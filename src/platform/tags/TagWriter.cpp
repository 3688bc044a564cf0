/*
 * Changes the tags of audio files in place, either from the panel's fields or by copying from
 * another tag. The writing methods share one course: check the target's type and path, open it
 * without audio properties, alter the tag in memory, then save, so a failure before the save
 * leaves the file untouched. CannotWrite words the failures by looking at the file system
 * afterwards. No file stays open between calls.
 */
#include "platform/tags/TagWriter.h"

#include <taglib/fileref.h>
#include <taglib/id3v1genres.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2frame.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <taglib/tpropertymap.h>

#include <unistd.h>

#include <QFileInfo>
#include <algorithm>

#include "platform/system/LocalPath.h"
#include "platform/tags/Id3v1Cp1251.h"

namespace tw {
namespace {

// ID3v1 fields hold 30 bytes; in Windows-1251 one character is one byte.
constexpr qsizetype kId3v1FieldChars = 30;

// UTF-8 is the bridge in both directions, so characters outside Windows-1251 survive the
// conversion; any narrowing happens later, when an ID3v1 tag is rendered.
TagLib::String ToTagLib(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return TagLib::String(utf8.constData(), TagLib::String::UTF8);
}

QString FromTagLib(const TagLib::String& s) {
  const std::string utf8 = s.to8Bit(true);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

void Apply(TagLib::Tag& tag, const TagWriter::Fields& fields) {
  tag.setTitle(ToTagLib(fields.title));
  tag.setArtist(ToTagLib(fields.artist));
  tag.setAlbum(ToTagLib(fields.album));
  tag.setGenre(ToTagLib(fields.genre));
  // An absent year leaves the tag's own alone, while zero clears it. A negative one is clamped to
  // zero first, since the cast to unsigned would make it a huge number.
  if (fields.year) {
    tag.setYear(static_cast<unsigned>(std::max(0, *fields.year)));
  }
}

// Call this only after something has failed: it picks a message and tests nothing about the tags.
// The order matters, because access also fails for a missing file and would report it as denied.
Result CannotWrite(const QString& path) {
  // TagLib gives no reason of its own; the file system's view is the useful one.
  if (!LocalPath::IsFile(path)) {
    return Result::Fail(QStringLiteral("Cannot open file \"%1\". No such file.").arg(path));
  }
  if (::access(LocalPath::Encode(path).constData(), W_OK) != 0) {
    return Result::Fail(QStringLiteral("Cannot open file \"%1\". Access denied.").arg(path));
  }
  return Result::Fail(QStringLiteral("Cannot write the tags of \"%1\".").arg(path));
}

bool IsMp3(const QString& path) {
  return QFileInfo(path).suffix().compare(u"mp3", Qt::CaseInsensitive) == 0;
}

}  // namespace

bool TagWriter::Handles(const QString& path) {
  static const QStringList kExtensions = {QStringLiteral("mp3"), QStringLiteral("flac"),
                                          QStringLiteral("ogg"), QStringLiteral("m4a"),
                                          QStringLiteral("wv")};
  return kExtensions.contains(QFileInfo(path).suffix().toLower());
}

Result TagWriter::Write(const QString& path, const Fields& fields) {
  if (!Handles(path) || !LocalPath::IsFile(path)) {
    return CannotWrite(path);
  }
  Id3v1Cp1251::Install();
  const QByteArray name = LocalPath::Encode(path);
  if (IsMp3(path)) {
    TagLib::MPEG::File file(name.constData(), false);
    if (!file.isOpen() || !file.isValid() || file.readOnly()) {
      return CannotWrite(path);
    }
    // Keep the version the file has: a 2.3 tag read by older players stays readable to them.
    const bool had = file.hasID3v2Tag();
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
    // Only an existing 2.3 tag is saved as 2.3; a 2.2 tag, like a new one, becomes 2.4.
    const TagLib::ID3v2::Version version =
        had && tag->header()->majorVersion() == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4;
    Apply(*tag, fields);
    // Only the ID3v2 tag is written: StripNone keeps the file's other tags, and DoNotDuplicate
    // stops TagLib from filling one tag's gaps from another.
    if (!file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, version,
                   TagLib::File::DoNotDuplicate)) {
      return CannotWrite(path);
    }
    return Result::Ok();
  }
  TagLib::FileRef ref(name.constData(), false);
  if (ref.isNull() || ref.tag() == nullptr || ref.file()->readOnly()) {
    return CannotWrite(path);
  }
  Apply(*ref.tag(), fields);
  if (!ref.save()) {
    return CannotWrite(path);
  }
  return Result::Ok();
}

Result TagWriter::CopyToId3v1(const QString& path) {
  if (!IsMp3(path) || !LocalPath::IsFile(path)) {
    return CannotWrite(path);
  }
  Id3v1Cp1251::Install();
  const QByteArray name = LocalPath::Encode(path);
  TagLib::MPEG::File file(name.constData(), false);
  if (!file.isOpen() || !file.isValid() || file.readOnly()) {
    return CannotWrite(path);
  }
  QString title, artist, album, comment, genre;
  unsigned year = 0;
  unsigned track = 0;
  // Without an ID3v2 tag the texts stay empty and the numbers zero, and these still overwrite the
  // ID3v1 fields below.
  if (file.hasID3v2Tag()) {
    TagLib::ID3v2::Tag* v2 = file.ID3v2Tag(false);
    title = FromTagLib(v2->title());
    artist = FromTagLib(v2->artist());
    album = FromTagLib(v2->album());
    comment = FromTagLib(v2->comment());
    genre = FromTagLib(v2->genre());
    year = v2->year() % 10000;  // ID3v1 holds four digits
    const TagLib::ID3v2::FrameList frames = v2->frameList("TRCK");
    if (!frames.isEmpty()) {
      // TRCK is read as text because it may carry a total: "7/12" gives 7. Text that is not a
      // number gives 0.
      track = FromTagLib(frames.front()->toString()).section(u'/', 0, 0).trimmed().toUInt();
    }
  }
  TagLib::ID3v1::Tag* v1 = file.ID3v1Tag(true);
  v1->setTitle(ToTagLib(title.left(kId3v1FieldChars)));
  v1->setArtist(ToTagLib(artist.left(kId3v1FieldChars)));
  v1->setAlbum(ToTagLib(album.left(kId3v1FieldChars)));
  v1->setComment(ToTagLib(comment.left(kId3v1FieldChars)));
  v1->setYear(year);
  // genreIndex knows only the fixed ID3v1 names; for any other genre it returns 255, which stands
  // for no genre.
  v1->setGenreNumber(static_cast<unsigned>(TagLib::ID3v1::genreIndex(ToTagLib(genre))));
  // The track has one byte in ID3v1, so 300 is stored as 44.
  v1->setTrack(track % 256);
  if (!file.save(TagLib::MPEG::File::ID3v1, TagLib::File::StripNone, TagLib::ID3v2::v4,
                 TagLib::File::DoNotDuplicate)) {
    return CannotWrite(path);
  }
  return Result::Ok();
}

Result TagWriter::CopyToId3v2(const QString& source, const QString& mp3) {
  if (!IsMp3(mp3) || !LocalPath::IsFile(mp3)) {
    return CannotWrite(mp3);
  }
  TagLib::PropertyMap properties;
  {
    // This scope closes the source before the MP3 is opened for writing, so the two are not open
    // together even when both paths name the same file. The property map outlives it.
    const QByteArray name = LocalPath::Encode(source);
    const TagLib::FileRef ref(name.constData(), false);
    if (ref.isNull() || ref.file() == nullptr) {
      // An unreadable source counts as success with nothing to copy; a bad target was already
      // refused above.
      return Result::Ok();
    }
    properties = ref.file()->properties();
  }
  // Keys without values are dropped first, so a source holding nothing else counts as untagged and
  // does not touch the MP3.
  properties.removeEmpty();
  if (properties.isEmpty()) {
    return Result::Ok();
  }
  const QByteArray name = LocalPath::Encode(mp3);
  TagLib::MPEG::File file(name.constData(), false);
  if (!file.isOpen() || !file.isValid() || file.readOnly()) {
    return CannotWrite(mp3);
  }
  // The map replaces the tag's text properties as a whole: those the MP3 had and the source lacks
  // are removed, not merged.
  file.ID3v2Tag(true)->setProperties(properties);
  if (!file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4,
                 TagLib::File::DoNotDuplicate)) {
    return CannotWrite(mp3);
  }
  return Result::Ok();
}

}  // namespace tw
