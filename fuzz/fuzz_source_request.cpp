// A live source client's request head over any bytes: it must never crash, never keep more of
// a title or a credential than its bound, and find the body where the head ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "stream/SourceRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using tw::SourceRequest;
  const QByteArray received(reinterpret_cast<const char*>(data), qsizetype(size));
  const qsizetype body = SourceRequest::BodyStart(received);
  if (body > received.size()) {
    std::abort();
  }
  const SourceRequest::Parsed parsed =
      SourceRequest::Parse(QByteArrayView(received).first(body < 0 ? received.size() : body));
  if (parsed.song.toUtf8().size() > 3 * SourceRequest::kMaxSongBytes ||
      parsed.user.size() > SourceRequest::kMaxCredentialBytes ||
      parsed.password.size() > SourceRequest::kMaxCredentialBytes) {
    std::abort();
  }
  if (parsed.kind == SourceRequest::Kind::Source && !SourceRequest::IsSourceMethod(received)) {
    std::abort();
  }
  return 0;
}
