#include "stream/MmshRequest.h"

#include <QByteArrayView>
#include <QList>
#include <algorithm>

namespace tw {

namespace {

// True while `received` could still become `word` (or already starts with it).
bool StartsLike(QByteArrayView received, QByteArrayView word) {
  const qsizetype n = std::min(received.size(), word.size());
  return received.first(n) == word.first(n);
}

// Whether `text` (already lower case) holds the pragma directive "xplaystrm=1" as a whole
// token: "xplaystrm=10" would be some other value.
bool HasPlayDirective(QByteArrayView text) {
  static constexpr QByteArrayView kDirective("xplaystrm=1");
  qsizetype from = 0;
  while (true) {
    const qsizetype at = text.indexOf(kDirective, from);
    if (at < 0) {
      return false;
    }
    const qsizetype end = at + kDirective.size();
    if (end == text.size() || text.at(end) < '0' || text.at(end) > '9') {
      return true;
    }
    from = end;
  }
}

}  // namespace

MmshRequest::Kind MmshRequest::Classify(const QByteArray& received) {
  if (received.isEmpty()) {
    return Kind::Incomplete;
  }
  const QByteArrayView view(received);
  // HEAD asks for the answer's head alone; the stream server leaves the body out.
  qsizetype method = 0;
  for (const QByteArrayView word :
       {QByteArrayView("GET "), QByteArrayView("POST "), QByteArrayView("HEAD "),
        QByteArrayView("PUT "), QByteArrayView("SOURCE ")}) {
    if (StartsLike(view, word)) {
      method = std::max(method, word.size());
    }
  }
  if (method == 0) {
    return Kind::Reject;
  }
  if (received.size() < method) {
    return Kind::Incomplete;
  }

  // The head ends at the first empty line; players end lines with CR LF, a tolerant reader
  // also takes a bare LF.
  qsizetype end = received.indexOf("\r\n\r\n");
  const qsizetype bareEnd = received.indexOf("\n\n");
  if (end < 0 || (bareEnd >= 0 && bareEnd < end)) {
    end = bareEnd;
  }
  if (end < 0 || end > kMaxHeadBytes) {
    return received.size() >= kMaxHeadBytes ? Kind::Reject : Kind::Incomplete;
  }

  bool mmsh = false;
  bool play = false;
  const QList<QByteArray> lines = received.first(end).toLower().split('\n');
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray& line = lines.at(i);
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) {
      continue;
    }
    const QByteArray name = line.first(colon).trimmed();
    const QByteArrayView value = QByteArrayView(line).sliced(colon + 1);
    if (name == "user-agent") {
      mmsh = mmsh || value.contains("nsplayer");
    } else if (name == "pragma") {
      // One player glues its "Connection" header onto the last pragma line (a CR LF is
      // missing), so the directives are searched in the whole value, never split strictly.
      mmsh = mmsh || value.contains("xclientguid");
      if (HasPlayDirective(value)) {
        mmsh = true;
        play = true;
      }
    }
  }
  if (!mmsh) {
    return Kind::PlainAsf;
  }
  return play ? Kind::Play : Kind::Describe;
}

}  // namespace tw
