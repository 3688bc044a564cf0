/*
 * Converts paths between text and file system bytes, and asks the disk about them. Decode needs
 * only the bytes, while Encode may probe the disk to find which form of a name exists. The file
 * checks, Remove and the URL functions go through these two, so they agree on which file a text
 * names.
 */
#include "platform/system/LocalPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/text/Cp1251.h"

namespace tw {
namespace {

bool IsAscii(QStringView text) {
  for (const QChar c : text) {
    if (c.unicode() >= 0x80) {
      return false;
    }
  }
  return true;
}

bool IsUtf8(QByteArrayView bytes) {
  return QByteArray::fromRawData(bytes.data(), bytes.size()).isValidUtf8();
}

// Uses lstat, so a broken link counts as present and its name keeps the form it has on disk.
bool Present(const QByteArray& path) {
  struct stat info {};
  return ::lstat(path.constData(), &info) == 0;
}

bool StatMode(const QString& path, mode_t& mode) {
  struct stat info {};
  if (path.isEmpty() || ::stat(LocalPath::Encode(path).constData(), &info) != 0) {
    return false;
  }
  mode = info.st_mode;
  return true;
}

}  // namespace

QString LocalPath::Decode(QByteArrayView bytes) {
  if (IsUtf8(bytes)) {
    return QString::fromUtf8(bytes);
  }
  QString out;
  out.reserve(bytes.size());
  qsizetype start = 0;
  // The "<=" allows an empty last part: for "a/" the second round starts at 2, adds nothing and
  // ends the loop.
  while (start <= bytes.size()) {
    qsizetype end = bytes.indexOf('/', start);
    if (end < 0) {
      end = bytes.size();
    }
    const QByteArrayView part = bytes.sliced(start, end - start);
    out += IsUtf8(part) ? QString::fromUtf8(part) : Cp1251::Decode(part);
    if (end < bytes.size()) {
      out += u'/';
    }
    start = end + 1;
  }
  return out;
}

QByteArray LocalPath::Encode(const QString& path) {
  QByteArray utf8 = path.toUtf8();
  // ASCII text has the same bytes in both encodings, so the disk is not asked.
  if (IsAscii(path) || Present(utf8)) {
    return utf8;
  }
  // Part by part: a UTF-8 folder may hold a Windows-1251 file and the other way round.
  QByteArray out;
  out.reserve(utf8.size());
  qsizetype start = 0;
  while (start <= path.size()) {
    qsizetype end = path.indexOf(u'/', start);
    if (end < 0) {
      end = path.size();
    }
    const QStringView part = QStringView(path).sliced(start, end - start);
    QByteArray chosen = part.toUtf8();
    // The parts chosen so far are in out, so each probe looks inside the folder already settled
    // on.
    if (!IsAscii(part) && Cp1251::CanEncode(part) && !Present(out + chosen)) {
      // Only a form that Decode gives this text for: bytes that are UTF-8 read as UTF-8.
      const QByteArray cp = Cp1251::Encode(part);
      // The text "Рђ" is D0 90 in Windows-1251, but those bytes are valid UTF-8 for "А", so Decode
      // would give another name and this form is refused.
      if (!IsUtf8(cp) && Present(out + cp)) {
        chosen = cp;
      }
    }
    out += chosen;
    if (end < path.size()) {
      out += '/';
    }
    start = end + 1;
  }
  return out;
}

bool LocalPath::IsFile(const QString& path) {
  mode_t mode = 0;
  return StatMode(path, mode) && S_ISREG(mode);
}

bool LocalPath::IsFolder(const QString& path) {
  mode_t mode = 0;
  return StatMode(path, mode) && S_ISDIR(mode);
}

bool LocalPath::Exists(const QString& path) {
  return !path.isEmpty() && Present(Encode(path));
}

QUrl LocalPath::FileUrl(const QString& path) {
  if (!path.startsWith(u'/')) {
    return QUrl::fromLocalFile(path);
  }
  // What a URL's path may hold as it is stays so, as Qt writes a file URL.
  return QUrl::fromEncoded(
      QByteArray("file://" + Encode(path).toPercentEncoding("/!$&'()*+,;=:@")));
}

QString LocalPath::FromFileUrl(const QUrl& url) {
  if (!url.isLocalFile()) {
    return {};
  }
  // The path is taken still encoded, since letting QUrl decode it would read the bytes as UTF-8
  // and lose Windows-1251 names.
  return Decode(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

Result LocalPath::Remove(const QString& path) {
  if (::unlink(Encode(path).constData()) != 0) {
    return Result::Fail(QString::fromLocal8Bit(std::strerror(errno)));
  }
  return Result::Ok();
}

}  // namespace tw
