#include "platform/tags/TagReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/id3v2frame.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfilestream.h>
#include <unistd.h>
#include <cerrno>

#include <QFileInfo>
#include <algorithm>

#include "platform/system/LocalPath.h"
#include "platform/tags/Id3v1Cp1251.h"
#include "platform/tags/Id3v2TitleScan.h"
#include "platform/text/Cp1251.h"

namespace tw {
namespace {

// Tags at the start of a file up to this size are scanned for a list's titles without TagLib.
constexpr qsizetype kMaxScannedTag = 256 * 1024;
// The first read of a file for its title: a plain tag of a few frames fits.
constexpr qsizetype kFirstRead = 4096;

// The station holds only what Windows-1251 can say. Plain ASCII, the usual case, needs no
// round trip through the code page.
QString StationText(const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() >= 0x80) {
      return Cp1251::Decode(Cp1251::Encode(text));
    }
  }
  return text;
}

// Tag text arrives as wide text.
QString StationText(const TagLib::String& s) {
  if (s.isEmpty()) {
    return {};
  }
  // Straight from TagLib's characters, without a wide-string copy between. A character
  // outside the BMP has no Windows-1251 form: it is "?" at once.
  QString text(static_cast<qsizetype>(s.size()), Qt::Uninitialized);
  char16_t* out = reinterpret_cast<char16_t*>(text.data());
  bool ascii = true;
  for (const wchar_t c : s) {
    const auto code = static_cast<char32_t>(c);
    ascii = ascii && code < 0x80;
    *out++ = code > 0xFFFF ? u'?' : static_cast<char16_t>(code);
  }
  return ascii ? text : Cp1251::Decode(Cp1251::Encode(text));
}

QString FirstLeadArtist(TagLib::ID3v2::Tag& tag) {
  const TagLib::ID3v2::FrameList frames = tag.frameList("TPE1");
  if (frames.isEmpty()) {
    return {};
  }
  QString first;
  if (const auto* text =
          dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame*>(frames.front())) {
    // TagLib splits at zero characters, the separator of ID3v2.4.
    const TagLib::StringList values = text->fieldList();
    if (!values.isEmpty()) {
      first = StationText(values.front());
    }
  } else {
    first = StationText(frames.front()->toString());
  }
  // ID3v2.3 and older separate the values with "/".
  if (tag.header()->majorVersion() < 4) {
    first = first.section(u'/', 0, 0);
  }
  return first;
}

void TakeFrames(TagLib::ID3v2::Tag& tag, Id3v2Frames& out, Id3v2Scope scope) {
  out.found = true;
  out.leadArtist = FirstLeadArtist(tag);
  out.title = StationText(tag.title());
  if (scope == Id3v2Scope::kAll) {
    out.album = StationText(tag.album());
    out.year = static_cast<int>(tag.year());
  }
}

void TakeTags(const TagLib::Tag* tag, const TagLib::AudioProperties* props, AudioTags& out) {
  if (tag) {
    out.title = StationText(tag->title());
    out.artist = StationText(tag->artist());
    out.album = StationText(tag->album());
    out.genre = StationText(tag->genre());
    out.comment = StationText(tag->comment());
    out.year = static_cast<int>(tag->year());
    out.track = static_cast<int>(tag->track());
  }
  if (props) {
    out.seconds = props->lengthInSeconds();
    out.bitrate = props->bitrate();
  }
}

// A file seen only as the bytes of its stream: enough for TagLib to read an ID3v2 tag at a
// known place, without the search for the other tag types at the file's end that a whole
// MPEG file object makes on opening.
class StreamOnly : public TagLib::File {
 public:
  explicit StreamOnly(TagLib::IOStream* stream) : TagLib::File(stream) {}
  TagLib::Tag* tag() const override { return nullptr; }
  TagLib::AudioProperties* audioProperties() const override { return nullptr; }
  bool save() override { return false; }
};

// The lead artist and title of a plain tag at the file's start, from one or two reads into a
// buffer each thread keeps; false when TagLib is to read the file.
bool ScanTitle(int fd, Id3v2Frames& out) {
  thread_local QByteArray buffer;
  const auto readAt0 = [&](qsizetype size) {
    buffer.resize(size);
    qsizetype got = 0;
    while (got < size) {
      const ssize_t n = ::pread(fd, buffer.data() + got, size_t(size - got), off_t(got));
      if (n < 0 && errno == EINTR) {
        continue;
      }
      if (n <= 0) {
        break;
      }
      got += n;
    }
    return QByteArrayView(buffer.constData(), got);
  };
  Id3v2TitleScan::Texts texts;
  QByteArrayView bytes = readAt0(kFirstRead);
  Id3v2TitleScan::Outcome outcome = Id3v2TitleScan::Scan(bytes, texts);
  if (outcome == Id3v2TitleScan::Outcome::kNeedMore) {
    const qsizetype whole = Id3v2TitleScan::TagSize(bytes);
    if (whole > kMaxScannedTag) {
      return false;
    }
    outcome = Id3v2TitleScan::Scan(readAt0(whole), texts);
  }
  if (outcome != Id3v2TitleScan::Outcome::kRead) {
    return false;  // no tag at the start (TagLib looks further), or not a plain one
  }
  out.found = true;
  out.leadArtist = StationText(texts.leadArtist);
  // ID3v2.3 and older separate the values with "/".
  if (texts.majorVersion < 4) {
    out.leadArtist = out.leadArtist.section(u'/', 0, 0);
  }
  out.title = StationText(texts.title);
  return true;
}

// Opens a regular file for reading without waiting on a FIFO; -1 when the path names none.
// isFile: whether it is a regular file (also one the user may not read).
int OpenRegular(const QByteArray& name, bool& isFile) {
  isFile = false;
  const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat info {};
  if (fd < 0) {
    isFile = errno == EACCES && ::stat(name.constData(), &info) == 0 && S_ISREG(info.st_mode);
    return -1;
  }
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  isFile = true;
  return fd;
}

}  // namespace

Id3v2Frames TagReader::ReadId3v2(const QString& path, Id3v2Scope scope) {
  Id3v2Frames out;
  if (path.isEmpty()) {
    return out;
  }
  // One open answers both questions, is it a regular file and what does it hold; it does not
  // wait for a writer when the path names a FIFO.
  // A file the user may not read is still a file; only its tags stay unknown.
  const int fd = OpenRegular(LocalPath::Encode(path), out.isFile);
  if (fd < 0) {
    return out;
  }
  if (scope == Id3v2Scope::kTitle && ScanTitle(fd, out)) {
    ::close(fd);
    return out;
  }
  Id3v1Cp1251::Install();
  TagLib::FileStream stream(fd, true);  // takes the descriptor over once it is open
  if (!stream.isOpen()) {
    ::close(fd);
    return out;
  }
  // The usual case, a tag at the very start: read there and nothing else.
  StreamOnly bytes(&stream);
  if (bytes.readBlock(3) == TagLib::ID3v2::Header::fileIdentifier()) {
    TagLib::ID3v2::Tag tag(&bytes, 0, TagLib::ID3v2::FrameFactory::instance());
    TakeFrames(tag, out, scope);
    return out;
  }
  // Elsewhere (after leading junk): as TagLib's MPEG reader finds it.
  TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
  // TagLib hands out an empty tag object when the file has none.
  TagLib::ID3v2::Tag* tag = file.hasID3v2Tag() ? file.ID3v2Tag(false) : nullptr;
  if (tag == nullptr) {
    return out;
  }
  TakeFrames(*tag, out, scope);
  return out;
}

bool TagReader::Handles(const QString& path) {
  static const QStringList kExtensions = {QStringLiteral("mp3"), QStringLiteral("wma"),
                                          QStringLiteral("m4a"), QStringLiteral("flac"),
                                          QStringLiteral("wv"),  QStringLiteral("ogg")};
  return kExtensions.contains(QFileInfo(path).suffix().toLower());
}

AudioTags TagReader::Read(const QString& path) {
  AudioTags out;
  if (!Handles(path) || !LocalPath::IsFile(path)) {
    return out;
  }
  Id3v1Cp1251::Install();
  const QByteArray name = LocalPath::Encode(path);
  TagLib::FileRef ref(name.constData(), true, TagLib::AudioProperties::Average);
  if (ref.isNull()) {
    return out;
  }
  TakeTags(ref.tag(), ref.audioProperties(), out);
  return out;
}

TagReader::Both TagReader::ReadBoth(const QString& path) {
  if (path.isEmpty() || QFileInfo(path).suffix().compare(u"mp3", Qt::CaseInsensitive) != 0) {
    return {Read(path), ReadId3v2(path)};
  }
  Both out;
  const int fd = OpenRegular(LocalPath::Encode(path), out.frames.isFile);
  if (fd < 0) {
    return out;
  }
  Id3v1Cp1251::Install();
  TagLib::FileStream stream(fd, true);
  if (!stream.isOpen()) {
    ::close(fd);
    return out;
  }
  TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), true,
                          TagLib::AudioProperties::Average);
  // As Read: a file TagLib cannot take gives no tags; its ID3v2 frames are read all the same.
  if (file.isValid()) {
    TakeTags(file.tag(), file.audioProperties(), out.tags);
  }
  if (file.hasID3v2Tag()) {
    TakeFrames(*file.ID3v2Tag(false), out.frames, Id3v2Scope::kAll);
  }
  return out;
}

}  // namespace tw
