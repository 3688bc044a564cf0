#include "stream/RadioPortRoute.h"

#include <QByteArrayView>
#include <QList>
#include <algorithm>

#include "stream/HttpHeadLines.h"
#include "stream/SourceRequest.h"
#include "stream/WebFileRequest.h"

namespace tw {

namespace {

// The longest Host value kept: a DNS name and a port.
constexpr qsizetype kMaxHostBytes = 262;

// The request head without its ending empty line (MmshRequest has found that it is complete).
QByteArrayView Head(const QByteArray& received) {
  qsizetype end = received.indexOf("\r\n\r\n");
  const qsizetype bareEnd = received.indexOf("\n\n");
  if (end < 0 || (bareEnd >= 0 && bareEnd < end)) {
    end = bareEnd;
  }
  return QByteArrayView(received).first(end < 0 ? received.size() : end);
}

// The path of a request target: the query cut off, an absolute URL (as sent to a proxy)
// reduced to its path.
QByteArrayView TargetPath(QByteArrayView target) {
  const qsizetype scheme = target.indexOf("://");
  if (scheme > 0 && !target.first(scheme).contains('/')) {
    const qsizetype slash = target.indexOf('/', scheme + 3);
    target = slash < 0 ? QByteArrayView("/") : target.sliced(slash);
  }
  const qsizetype query = target.indexOf('?');
  return query < 0 ? target : target.first(query);
}

// Whether an Accept value lists the media range text/html (names are case-insensitive; the
// parameters after ';' do not matter).
bool AcceptsHtml(QByteArrayView value) {
  for (const QByteArrayView range : QByteArray(value.toByteArray()).split(',')) {
    const qsizetype semicolon = range.indexOf(';');
    const QByteArrayView type = (semicolon < 0 ? range : range.first(semicolon)).trimmed();
    if (type.compare("text/html", Qt::CaseInsensitive) == 0) {
      return true;
    }
  }
  return false;
}

// A Host value that can go into a URL as it is: letters, digits, '.', '-', ':' and the
// brackets of an IPv6 address. Anything else is dropped, so no request can make the port
// hand out a link to somewhere else's path or script.
bool IsPlainHost(QByteArrayView host) {
  if (host.isEmpty() || host.size() > kMaxHostBytes) {
    return false;
  }
  return std::all_of(host.begin(), host.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == ':' || c == '[' || c == ']';
  });
}

RadioPortRoute::Kind KindOf(StreamFormat f) {
  switch (f) {
    case StreamFormat::Mp3Low:
      return RadioPortRoute::Kind::Mp3LowStream;
    case StreamFormat::Aac:
      return RadioPortRoute::Kind::AacStream;
    case StreamFormat::Opus:
      return RadioPortRoute::Kind::OpusStream;
    case StreamFormat::Mp3:
      break;
  }
  return RadioPortRoute::Kind::Mp3Stream;
}

}  // namespace

std::optional<StreamFormat> RadioPortRoute::FormatOf(Kind kind) {
  for (const StreamFormat f : kStreamFormats) {
    if (KindOf(f) == kind) {
      return f;
    }
  }
  return std::nullopt;
}

QByteArray RadioPortRoute::PathOf(StreamFormat format) {
  switch (format) {
    case StreamFormat::Mp3Low:
      return "/stream-low.mp3";
    case StreamFormat::Aac:
      return "/stream.aac";
    case StreamFormat::Opus:
      return "/stream.opus";
    case StreamFormat::Mp3:
      break;
  }
  return "/stream.mp3";
}

RadioPortRoute::Route RadioPortRoute::Classify(const QByteArray& received) {
  Route route;
  route.windows = MmshRequest::Classify(received);
  if (route.windows == MmshRequest::Kind::Incomplete) {
    route.kind = Kind::Incomplete;
    return route;
  }
  if (route.windows == MmshRequest::Kind::Reject) {
    route.kind = Kind::Reject;
    return route;
  }
  route.kind = Kind::Windows;
  route.head = received.startsWith("HEAD ");
  if (route.windows != MmshRequest::Kind::PlainAsf) {
    return route;
  }

  if (SourceRequest::IsSourceMethod(received)) {
    route.kind = Kind::Source;
    return route;
  }
  const QList<QByteArrayView> lines = HttpHeadLines::Split(Head(received));
  // "GET <target> HTTP/1.x": GET and HEAD have the new answers; POST stays as it was.
  const QList<QByteArray> request = lines.first().toByteArray().split(' ');
  if (request.size() < 2 || request.first() == "POST") {
    return route;
  }
  const QByteArrayView path = TargetPath(request.at(1));

  bool icy = false;
  bool html = false;
  QByteArray accept;
  QByteArray fetchDest;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    QByteArrayView name, value;
    if (!HttpHeadLines::Field(lines.at(i), name, value)) {
      continue;
    }
    if (name.compare("icy-metadata", Qt::CaseInsensitive) == 0) {
      icy = value == "1";
    } else if (name.compare("accept", Qt::CaseInsensitive) == 0) {
      html = html || AcceptsHtml(value);
      accept.append(value).append(',');
    } else if (name.compare("sec-fetch-dest", Qt::CaseInsensitive) == 0) {
      fetchDest = value.toByteArray();
    } else if (name.compare("host", Qt::CaseInsensitive) == 0) {
      route.host = IsPlainHost(value) ? value.toByteArray() : QByteArray();
    }
  }

  const auto stream = std::find_if(kStreamFormats.begin(), kStreamFormats.end(),
                                   [&](StreamFormat f) { return path == PathOf(f); });
  if (path == "/admin/metadata") {
    route.kind = Kind::SourceTitle;
  } else if (stream != kStreamFormats.end()) {
    route.kind = KindOf(*stream);
    route.icyMetadata = icy;
  } else if (path == "/status.json") {
    route.kind = Kind::Status;
  } else if (path == "/status-json.xsl") {
    route.kind = Kind::IcecastStatus;
  } else if (path == "/history.json") {
    route.kind = Kind::History;
  } else if (path == "/listeners.svg") {
    route.kind = Kind::ListenerChart;
  } else if (path == "/listen.m3u" || path == "/listen.pls") {
    route.kind = Kind::Playlist;
    route.playlist = path.endsWith(".pls") ? PlaylistFormat::Pls : PlaylistFormat::M3u;
  } else if (path == "/" && html) {
    route.kind = Kind::ListenPage;
  } else if (WebFileRequest::Is(path, accept, fetchDest)) {
    route.kind = Kind::NotFound;
  }
  return route;
}

}  // namespace tw
