/*
 * Reads a source client's request head into one Parsed value. BodyStart tells the caller where the
 * head ends, and Parse then takes the bytes before that. Parse classifies the request line first
 * and returns at once for other requests, so their headers are never looked at. The query is read
 * for title updates only, while both kinds share the header loop. The helpers write into the same
 * result and leave a field untouched when they can't read its value.
 */
#include "stream/SourceRequest.h"

#include <QList>

#include "stream/HttpHeadLines.h"

namespace tw {

namespace {

// The -1 lets DecodeQueryValue tell a bad digit from the valid values 0 to 15.
int HexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// A mount from a path or a query value: the leading slashes dropped.
QByteArray MountOf(QByteArrayView path) {
  while (path.startsWith('/')) {
    path = path.sliced(1);
  }
  return path.toByteArray();
}

// Nothing is written to out until every check has passed, so a rejected header never leaves a user
// without its password.
void ReadCredentials(QByteArrayView value, SourceRequest::Parsed& out) {
  const qsizetype space = value.indexOf(' ');
  if (space <= 0 || value.first(space).compare("basic", Qt::CaseInsensitive) != 0) {
    return;
  }
  const QByteArrayView encoded = value.sliced(space + 1).trimmed();
  // Bounds the work before decoding. Base64 turns 3 bytes into 4 characters, so the longest
  // accepted pair, 256 + 1 + 256 = 513 bytes, takes 684 characters and fits within the 1024
  // allowed here.
  if (encoded.size() > 4 * SourceRequest::kMaxCredentialBytes) {
    return;
  }
  const auto decoded = QByteArray::fromBase64Encoding(encoded.toByteArray(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) {
    return;
  }
  // The first colon divides the pair, so a password may hold colons itself: "a:b:c" gives user "a"
  // and password "b:c".
  const qsizetype colon = decoded.decoded.indexOf(':');
  if (colon < 0) {
    return;
  }
  const QByteArrayView pair(decoded.decoded);
  const QByteArrayView user = pair.first(colon);
  const QByteArrayView password = pair.sliced(colon + 1);
  if (user.size() > SourceRequest::kMaxCredentialBytes ||
      password.size() > SourceRequest::kMaxCredentialBytes) {
    return;
  }
  out.hasCredentials = true;
  out.user = QString::fromUtf8(user);
  out.password = QString::fromUtf8(password);
}

void ReadQuery(QByteArrayView query, SourceRequest::Parsed& out) {
  qsizetype from = 0;
  // The last pair sets from to size + 1, which ends the loop. An empty query or a trailing '&'
  // yields one empty pair, skipped below for want of a '='.
  while (from <= query.size()) {
    qsizetype end = query.indexOf('&', from);
    if (end < 0) {
      end = query.size();
    }
    const QByteArrayView pair = query.sliced(from, end - from);
    from = end + 1;
    const qsizetype equals = pair.indexOf('=');
    if (equals <= 0) {
      continue;
    }
    const QByteArrayView name = pair.first(equals);
    const QByteArrayView value = pair.sliced(equals + 1);
    if (name == "mode") {
      out.updinfo = value == "updinfo";
    } else if (name == "mount") {
      out.mount = MountOf(SourceRequest::DecodeQueryValue(value));
    } else if (name == "song") {
      // Decoded before it is measured, so "%20" counts as one byte towards the limit, not three.
      QByteArray song = SourceRequest::DecodeQueryValue(value);
      if (song.size() > SourceRequest::kMaxSongBytes) {
        song.truncate(SourceRequest::kMaxSongBytes);
      }
      out.song = QString::fromUtf8(song);
    }
  }
}

}  // namespace

qsizetype SourceRequest::BodyStart(QByteArrayView received) {
  const qsizetype crlf = received.indexOf("\r\n\r\n");
  const qsizetype bare = received.indexOf("\n\n");
  // The earlier empty line wins, since the other form may occur by chance in the body:
  // "A\n\nB\r\n\r\n" gives 3, not 8.
  if (crlf >= 0 && (bare < 0 || crlf < bare)) {
    return crlf + 4;
  }
  return bare < 0 ? -1 : bare + 2;
}

bool SourceRequest::IsSourceMethod(QByteArrayView head) {
  return head.startsWith("PUT ") || head.startsWith("SOURCE ");
}

QByteArray SourceRequest::DecodeQueryValue(QByteArrayView value) {
  QByteArray out;
  out.reserve(value.size());
  for (qsizetype i = 0; i < value.size(); ++i) {
    const char c = value.at(i);
    if (c == '+') {
      // Each escape is decoded once and its result is not looked at again: "%41" gives 4 * 16 + 1
      // = 65, 'A', while "%2541" gives "%41". A cut-off "%4" is copied as it stands.
      out.append(' ');
    } else if (c == '%' && i + 2 < value.size() && HexValue(value.at(i + 1)) >= 0 &&
               HexValue(value.at(i + 2)) >= 0) {
      out.append(char(HexValue(value.at(i + 1)) * 16 + HexValue(value.at(i + 2))));
      i += 2;
    } else {
      out.append(c);
    }
  }
  return out;
}

SourceRequest::Parsed SourceRequest::Parse(QByteArrayView head) {
  Parsed out;
  const QList<QByteArrayView> lines = HttpHeadLines::Split(head);
  if (lines.isEmpty()) {
    return out;
  }
  // "<METHOD> <target> <version>"
  const QByteArrayView request = lines.first();
  const qsizetype firstSpace = request.indexOf(' ');
  if (firstSpace <= 0) {
    return out;
  }
  const QByteArrayView method = request.first(firstSpace);
  QByteArrayView target = request.sliced(firstSpace + 1);
  const qsizetype secondSpace = target.indexOf(' ');
  // A request line without a version is accepted, and the rest of the line is then the target.
  if (secondSpace >= 0) {
    target = target.first(secondSpace);
  }
  const qsizetype question = target.indexOf('?');
  const QByteArrayView path = question < 0 ? target : target.first(question);
  if (method == "PUT" || method == "SOURCE") {
    out.kind = Kind::Source;
    out.mount = MountOf(path);
  } else if (method == "GET" && path == "/admin/metadata") {
    out.kind = Kind::Metadata;
    if (question >= 0) {
      ReadQuery(target.sliced(question + 1), out);
    }
  } else {
    return out;
  }
  // A repeated header overwrites what an earlier one set, except that unreadable credentials leave
  // the earlier ones in place.
  for (qsizetype i = 1; i < lines.size(); ++i) {
    QByteArrayView name, value;
    if (!HttpHeadLines::Field(lines.at(i), name, value)) {
      continue;
    }
    if (name.compare("authorization", Qt::CaseInsensitive) == 0) {
      ReadCredentials(value, out);
    } else if (name.compare("content-type", Qt::CaseInsensitive) == 0) {
      const qsizetype semicolon = value.indexOf(';');
      out.contentType =
          (semicolon < 0 ? value : value.first(semicolon)).trimmed().toByteArray().toLower();
    } else if (name.compare("expect", Qt::CaseInsensitive) == 0) {
      out.expectContinue = value.compare("100-continue", Qt::CaseInsensitive) == 0;
    } else if (name.compare("ice-name", Qt::CaseInsensitive) == 0) {
      out.name = QString::fromUtf8(value.first(std::min<qsizetype>(value.size(), kMaxSongBytes)));
    }
  }
  return out;
}

}  // namespace tw
