#include "stream/WebFileRequest.h"

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <array>

namespace tw {

namespace {

// What a browser fetches a resource for, as it says in Sec-Fetch-Dest. Media elements say
// "audio", "video" or "empty" and are left to the stream.
constexpr std::array<QByteArrayView, 16> kWebDestinations = {
    "document", "iframe",       "frame",         "image",  "style", "script", "font",  "manifest",
    "worker",   "sharedworker", "serviceworker", "object", "embed", "xslt",   "track", "report"};

// Media types a browser asks for first when it wants a page, an image, a style sheet or a
// script; a player never lists them.
constexpr std::array<QByteArrayView, 5> kWebTypes = {
    "text/html", "application/xhtml+xml", "text/css", "application/javascript", "text/javascript"};

// Endings of web files. A player names the stream by the port alone or by a path of its own
// choosing; it never asks for one of these.
constexpr std::array<QByteArrayView, 27> kWebExtensions = {
    "html", "htm", "xhtml", "php",  "asp", "aspx", "jsp",  "cgi",         "ico",
    "png",  "jpg", "jpeg",  "gif",  "svg", "webp", "avif", "bmp",         "css",
    "js",   "mjs", "map",   "json", "xml", "xsl",  "txt",  "webmanifest", "woff2"};

bool IsOneOf(QByteArrayView value, auto const& list) {
  return std::any_of(list.begin(), list.end(), [&](QByteArrayView item) {
    return value.compare(item, Qt::CaseInsensitive) == 0;
  });
}

bool AsksForWebType(QByteArrayView accept) {
  for (const QByteArrayView range : QByteArray(accept.toByteArray()).split(',')) {
    const qsizetype semicolon = range.indexOf(';');
    const QByteArrayView type = (semicolon < 0 ? range : range.first(semicolon)).trimmed();
    if (IsOneOf(type, kWebTypes) ||
        (type.size() > 6 && type.first(6).compare("image/", Qt::CaseInsensitive) == 0)) {
      return true;
    }
  }
  return false;
}

bool HasWebExtension(QByteArrayView path) {
  const QByteArrayView name = path.sliced(path.lastIndexOf('/') + 1);
  const qsizetype dot = name.lastIndexOf('.');
  return dot >= 0 && IsOneOf(name.sliced(dot + 1), kWebExtensions);
}

}  // namespace

bool WebFileRequest::Is(QByteArrayView path, QByteArrayView accept, QByteArrayView fetchDest) {
  return IsOneOf(fetchDest.trimmed(), kWebDestinations) || AsksForWebType(accept) ||
         HasWebExtension(path) || path.startsWith("/.well-known/");
}

}  // namespace tw
