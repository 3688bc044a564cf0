#include "platform/net/ShoutConnection.h"

#include <curl/curl.h>
#include <shout/shout.h>
#include <signal.h>
#include <sodium.h>

#include <QElapsedTimer>
#include <QUrl>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/net/CurlEasy.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// libshout's set-up for the process, made on first use and undone at exit.
class ShoutLibrary {
 public:
  static void Ensure() { static ShoutLibrary library; }

 private:
  ShoutLibrary() { shout_init(); }
  ~ShoutLibrary() { shout_shutdown(); }
};

struct ShoutFreer {
  // libshout frees nothing of a handle whose connection object still exists, and a log-in
  // refused in non-blocking mode leaves one: it is always closed first.
  void operator()(shout_t* s) const {
    shout_close(s);
    shout_free(s);
  }
};

// A header value must not end the header it is in: line breaks become blanks.
QByteArray HeaderValue(const QString& text) {
  QByteArray out = text.toUtf8();
  for (char& c : out) {
    if (c == '\r' || c == '\n') {
      c = ' ';
    }
  }
  return out;
}

// Host, mount and user go into the request line and its headers as they are: only the
// characters of a plain name pass.
bool PlainName(const QByteArray& text, bool slash) {
  for (const char c : text) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '-' || c == '_' || c == '~' || (slash && c == '/');
    if (!ok) {
      return false;
    }
  }
  return !text.isEmpty();
}

QString ErrorOf(shout_t* s) {
  return QString::fromUtf8(shout_get_error(s));
}

size_t DiscardReply(char*, size_t size, size_t count, void*) {
  return size * count;
}

// The first bytes of a stream are enough: the transfer ends there.
size_t StopAtFirstBytes(char*, size_t, size_t, void*) {
  return 0;
}

// Whether the mount plays now (another source holds it): its listener URL answers 200.
bool MountPlays(const QByteArray& host, int port, const QByteArray& mount,
                const std::function<bool()>& cancelled) {
  TransferLimits limits;
  limits.connectMs = 3000;
  limits.transferMs = 3000;
  std::atomic<bool> cancel = cancelled && cancelled();
  CurlEasy easy(limits, &cancel);
  CURL* curl = static_cast<CURL*>(easy.Handle());
  if (curl == nullptr) {
    return false;
  }
  const QByteArray url = "http://" + host + ':' + QByteArray::number(port) + mount;
  curl_easy_setopt(curl, CURLOPT_URL, url.constData());
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &StopAtFirstBytes);
  easy.Perform(QString());
  long code = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
  return code == 200;
}

}  // namespace

// One handle for the connection's whole life, opened again after each loss: libshout 2.4.6's
// shout_free gives back nothing of a handle whose connection is closed, so a handle per
// attempt would leak one per retry.
struct ShoutConnection::State {
  std::unique_ptr<shout_t, ShoutFreer> shout;
  bool open = false;
  // Where the title requests go: the checked host and mount of the last Open.
  QByteArray host;
  int port = 0;
  QByteArray mount;
  // What Send has handed over since the Open, and when the server last took some of it.
  qint64 handed = 0;
  qint64 taken = 0;
  QElapsedTimer lastTaken;
};

ShoutConnection::ShoutConnection() = default;
ShoutConnection::~ShoutConnection() = default;

bool ShoutConnection::IsOpen() const {
  return state_ && state_->open;
}

Result ShoutConnection::Open(const ShoutTarget& t, const std::function<bool()>& cancelled,
                             Failure* failure) {
  *failure = Failure::Unreachable;
  Close();
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  ShoutLibrary::Ensure();
  if (!state_) {
    auto state = std::make_unique<State>();
    state->shout.reset(shout_new());
    if (!state->shout) {
      return Result::Fail(u"libshout cannot start"_s);
    }
    state_ = std::move(state);
  }
  shout_t* s = state_->shout.get();
  const QByteArray host = t.host.toUtf8();
  QByteArray mount = t.mount.toUtf8();
  if (!mount.startsWith('/')) {
    mount.prepend('/');
  }
  const QByteArray user = t.user.toUtf8();
  if (!PlainName(host, false) || !PlainName(mount, true) || !PlainName(user, false)) {
    *failure = Failure::Refused;
    return Result::Fail(u"Invalid host, mount or user"_s);
  }
  QByteArray password = t.password.toUtf8();
  const int setPassword = shout_set_password(s, password.constData());
  sodium_memzero(password.data(), size_t(password.size()));
  const QByteArray kbps = QByteArray::number(t.kbps);
  const QByteArray rate = QByteArray::number(t.sampleRate);
  const QByteArray channels = QByteArray::number(t.channels);
  if (t.port < 1 || t.port > 65535 || setPassword != SHOUTERR_SUCCESS ||
      shout_set_host(s, host.constData()) != SHOUTERR_SUCCESS ||
      shout_set_port(s, static_cast<unsigned short>(t.port)) != SHOUTERR_SUCCESS ||
      shout_set_mount(s, mount.constData()) != SHOUTERR_SUCCESS ||
      shout_set_user(s, user.constData()) != SHOUTERR_SUCCESS ||
      shout_set_protocol(s, SHOUT_PROTOCOL_HTTP) != SHOUTERR_SUCCESS ||
      shout_set_content_format(
          s, t.content == ShoutTarget::Content::Ogg ? SHOUT_FORMAT_OGG : SHOUT_FORMAT_MP3,
          SHOUT_USAGE_AUDIO, nullptr) != SHOUTERR_SUCCESS ||
      shout_set_tls(s, SHOUT_TLS_DISABLED) != SHOUTERR_SUCCESS ||
      shout_set_public(s, t.isPublic ? 1 : 0) != SHOUTERR_SUCCESS ||
      shout_set_meta(s, SHOUT_META_NAME, HeaderValue(t.name).constData()) != SHOUTERR_SUCCESS ||
      shout_set_meta(s, SHOUT_META_DESCRIPTION, HeaderValue(t.description).constData()) !=
          SHOUTERR_SUCCESS ||
      shout_set_meta(s, SHOUT_META_GENRE, HeaderValue(t.genre).constData()) != SHOUTERR_SUCCESS ||
      shout_set_meta(s, SHOUT_META_URL, HeaderValue(t.url).constData()) != SHOUTERR_SUCCESS ||
      shout_set_audio_info(s, SHOUT_AI_BITRATE, kbps.constData()) != SHOUTERR_SUCCESS ||
      shout_set_audio_info(s, SHOUT_AI_SAMPLERATE, rate.constData()) != SHOUTERR_SUCCESS ||
      shout_set_audio_info(s, SHOUT_AI_CHANNELS, channels.constData()) != SHOUTERR_SUCCESS ||
      shout_set_agent(s, "Tonwell Station/" TW_VERSION) != SHOUTERR_SUCCESS ||
      shout_set_nonblocking(s, 1) != SHOUTERR_SUCCESS) {
    *failure = Failure::Refused;
    return Result::Fail(u"Invalid settings ("_s + ErrorOf(s) + u")"_s);
  }
  int rc = shout_open(s);
  QElapsedTimer clock;
  clock.start();
  while (rc == SHOUTERR_BUSY || rc == SHOUTERR_RETRY) {
    if (cancelled && cancelled()) {
      return Result::Fail(u"Cancelled"_s);
    }
    if (clock.elapsed() > kOpenTimeoutMs) {
      return Result::Fail(u"Connection timed out"_s);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    rc = shout_get_connected(s);
  }
  if (rc != SHOUTERR_SUCCESS && rc != SHOUTERR_CONNECTED) {
    if (rc != SHOUTERR_NOLOGIN) {
      *failure = Failure::Unreachable;
      return Result::Fail(ErrorOf(s));
    }
    // The server answered, but no: libshout reports a wrong password and a mount another
    // source holds alike, as a failed log-in. A mount that plays is the second.
    *failure = Failure::Refused;
    if (MountPlays(host, t.port, mount, cancelled)) {
      return Result::Fail(u"точка монтирования "_s + QString::fromUtf8(mount) +
                          u" уже занята другим источником"_s);
    }
    return Result::Fail(u"неверный пользователь или пароль (Login failed)"_s);
  }
  *failure = Failure::None;
  state_->open = true;
  state_->host = host;
  state_->port = t.port;
  state_->mount = mount;
  state_->handed = 0;
  state_->taken = 0;
  state_->lastTaken.start();
  return Result::Ok();
}

Result ShoutConnection::Send(const QByteArray& bytes) {
  if (!IsOpen()) {
    return Result::Fail(u"Not connected"_s);
  }
  shout_t* s = state_->shout.get();
  const int rc = shout_send(s, reinterpret_cast<const unsigned char*>(bytes.constData()),
                            size_t(bytes.size()));
  if (rc != SHOUTERR_SUCCESS && rc != SHOUTERR_BUSY) {
    return Result::Fail(ErrorOf(s));
  }
  const qint64 waiting = qint64(shout_queuelen(s));
  if (waiting > kMaxBacklogBytes) {
    return Result::Fail(u"The server does not read the stream"_s);
  }
  state_->handed += bytes.size();
  const qint64 taken = state_->handed - waiting;
  if (taken > state_->taken || waiting == 0) {
    state_->taken = taken;
    state_->lastTaken.start();
  } else if (state_->lastTaken.elapsed() > kSendTimeoutMs) {
    return Result::Fail(u"The server does not read the stream"_s);
  }
  return Result::Ok();
}

Result ShoutConnection::SetSong(const QString& song, const std::atomic<bool>* cancel) {
  if (!IsOpen()) {
    return Result::Fail(u"Not connected"_s);
  }
  // libshout makes this request blocking and without a time-out, so a server that takes the
  // request and never answers would hold the stream's thread for good: it is made here, with
  // limits and the cancel flag. The credentials go in their own options, never in the URL.
  TransferLimits limits;
  limits.connectMs = kTitleTimeoutMs;
  limits.transferMs = kTitleTimeoutMs;
  CurlEasy easy(limits, cancel);
  CURL* curl = static_cast<CURL*>(easy.Handle());
  const QString what = u"Title"_s;
  if (curl == nullptr) {
    return easy.Perform(what);
  }
  shout_t* s = state_->shout.get();
  const QByteArray url = "http://" + state_->host + ':' + QByteArray::number(state_->port) +
                         "/admin/metadata?mode=updinfo&mount=" +
                         QUrl::toPercentEncoding(QString::fromUtf8(state_->mount)) +
                         "&song=" + QUrl::toPercentEncoding(QString::fromUtf8(HeaderValue(song))) +
                         "&charset=UTF-8";
  curl_easy_setopt(curl, CURLOPT_URL, url.constData());
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(curl, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
  curl_easy_setopt(curl, CURLOPT_USERNAME, shout_get_user(s));
  curl_easy_setopt(curl, CURLOPT_PASSWORD, shout_get_password(s));
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &DiscardReply);
  return easy.Perform(what);
}

void ShoutConnection::Close() {
  if (state_) {
    // Also ends an attempt under way, so the handle can be set up and opened again.
    shout_close(state_->shout.get());
    state_->open = false;
  }
}

}  // namespace tw
