/*
 * Encrypts short text into a prefixed base64 value and opens such values again, with a key kept in
 * a file of its own. Both directions first make sure libsodium is initialised, then fetch the key
 * through LoadKey into a buffer that is wiped when the call ends. Only the protecting side may
 * create a missing key. Several processes may race to create it, and all of them end up reading
 * the one file that got the final name.
 */
#include "platform/system/SecretStore.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <mutex>

using namespace Qt::StringLiterals;

namespace tw {
namespace {

constexpr QLatin1StringView kPrefix("tw1:");
constexpr qsizetype kKeySize = crypto_secretbox_KEYBYTES;
constexpr qsizetype kNonceSize = crypto_secretbox_NONCEBYTES;
constexpr qsizetype kMacSize = crypto_secretbox_MACBYTES;

QString SystemReason(int err) {
  return QString::fromLocal8Bit(std::strerror(err));
}

// sodium_init gives 0 on the first success and 1 when it was already done, so both count as ready.
// Threads that arrive during the first call wait for its result, and a failure is remembered and
// not retried.
bool SodiumReady() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = ::sodium_init() >= 0; });
  return ready;
}

// The key stays in memory no longer than one call.
struct KeyBuffer {
  // Keep this the sole owner of its data: data() detaches a shared QByteArray, and the wipe would
  // then clear only the detached copy.
  QByteArray bytes;
  ~KeyBuffer() {
    if (!bytes.isEmpty()) {
      ::sodium_memzero(bytes.data(), size_t(bytes.size()));
    }
  }
};

// One write may take fewer bytes than asked, so the loop goes on from where it stopped and repeats
// an interrupted call. On failure errno is left for the caller to report.
bool WriteAll(int fd, const char* p, size_t left) {
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    p += n;
    left -= size_t(n);
  }
  return true;
}

}  // namespace

SecretStore::SecretStore(QString keyFolder) : keyFolder_(std::move(keyFolder)) {
  if (keyFolder_.isEmpty()) {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is treated like an unset one, so the key's place does not depend
    // on the working directory.
    if (config.isEmpty() || !QDir::isAbsolutePath(config)) {
      config = QDir::homePath() + u"/.config"_s;
    }
    keyFolder_ = config + u"/tonwell-station"_s;
  }
}

bool SecretStore::IsProtected(const QString& value) {
  return value.startsWith(kPrefix);
}

Result SecretStore::Protect(const QString& plain, QString* protectedValue) const {
  if (plain.isEmpty()) {
    protectedValue->clear();
    return Result::Ok();
  }
  if (!SodiumReady()) {
    return Result::Fail(u"The cryptography library could not be initialised"_s);
  }
  KeyBuffer key;
  Result loaded = LoadKey(true, &key.bytes);
  if (!loaded) {
    return loaded;
  }
  const QByteArray message = plain.toUtf8();
  // Layout is nonce, MAC, then ciphertext as long as the message. With 24 and 16 bytes for the
  // first two, a 5-byte message gives 45 bytes, 60 base64 characters and 64 with the prefix.
  QByteArray sealed(kNonceSize + kMacSize + message.size(), Qt::Uninitialized);
  // The nonce is random for each call, so protecting the same text twice gives different values.
  // It is stored in front of the box because opening needs it.
  auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
  ::randombytes_buf(nonce, size_t(kNonceSize));
  ::crypto_secretbox_easy(
      nonce + kNonceSize, reinterpret_cast<const unsigned char*>(message.constData()),
      size_t(message.size()), nonce, reinterpret_cast<const unsigned char*>(key.bytes.constData()));
  *protectedValue = kPrefix + QString::fromLatin1(sealed.toBase64());
  return Result::Ok();
}

Result SecretStore::Unprotect(const QString& value, QString* plain) const {
  if (!IsProtected(value)) {
    *plain = value;
    return Result::Ok();
  }
  const QByteArray encoded = QStringView(value).sliced(kPrefix.size()).toLatin1();
  const auto decoded =
      QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
  // The length test also keeps the message size computed below from going negative; a box of
  // exactly nonce and MAC holds an empty message.
  if (!decoded || decoded.decoded.size() < kNonceSize + kMacSize) {
    return Result::Fail(u"The protected password is damaged"_s);
  }
  if (!SodiumReady()) {
    return Result::Fail(u"The cryptography library could not be initialised"_s);
  }
  KeyBuffer key;
  Result loaded = LoadKey(false, &key.bytes);
  if (!loaded) {
    return loaded;
  }
  const QByteArray& sealed = decoded.decoded;
  const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
  QByteArray message(sealed.size() - kNonceSize - kMacSize, Qt::Uninitialized);
  // The MAC is verified before anything is decrypted, so another key or a single changed byte ends
  // here and *plain keeps its old content.
  if (::crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(message.data()),
                                   nonce + kNonceSize, size_t(sealed.size() - kNonceSize), nonce,
                                   reinterpret_cast<const unsigned char*>(key.bytes.constData())) !=
      0) {
    return Result::Fail(u"The protected password cannot be opened with the key in "_s + keyFolder_ +
                        u"/secret.key"_s);
  }
  *plain = QString::fromUtf8(message);
  ::sodium_memzero(message.data(), size_t(message.size()));
  return Result::Ok();
}

// The first round normally reads the key and returns. If the file is missing and create is set,
// that round makes it and the second round reads it. Without create a missing file is an error,
// since a new key could not open a value sealed with the old one.
Result SecretStore::LoadKey(bool create, QByteArray* key) const {
  const QString path = keyFolder_ + u"/secret.key"_s;
  const QByteArray target = QFile::encodeName(path);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int fd = ::open(target.constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      // The spare byte exposes a file that is too long: with a 32-byte key, a longer file reads as
      // 33 and is rejected just like a short one.
      key->resize(kKeySize + 1);
      ssize_t n = 0;
      do {
        n = ::read(fd, key->data(), size_t(key->size()));
      } while (n < 0 && errno == EINTR);
      ::close(fd);
      if (n != kKeySize) {
        return Result::Fail(u"The key file "_s + path + u" is damaged"_s);
      }
      key->resize(kKeySize);
      return Result::Ok();
    }
    if (errno != ENOENT) {
      return Result::Fail(u"Cannot read the key file "_s + path + u": "_s + SystemReason(errno));
    }
    if (!create) {
      return Result::Fail(u"The key file "_s + path +
                          u" is missing, so the protected password cannot be opened"_s);
    }
    // The folder is the user's alone; its parents are made as usual.
    const QByteArray folder = QFile::encodeName(keyFolder_);
    if (!QDir().mkpath(QDir(keyFolder_).absolutePath()) || ::chmod(folder.constData(), 0700) != 0) {
      return Result::Fail(u"Cannot create the key folder "_s + keyFolder_);
    }
    // Written whole under a temporary name (mkstemp makes it 0600), then linked in place:
    // link fails when another process made the key first, and then that key is the one used.
    QByteArray temp = target + ".tmp-XXXXXX";
    const int out = ::mkstemp(temp.data());
    if (out < 0) {
      return Result::Fail(u"Cannot create the key file "_s + path + u": "_s + SystemReason(errno));
    }
    KeyBuffer fresh;
    fresh.bytes.resize(kKeySize);
    ::randombytes_buf(fresh.bytes.data(), size_t(kKeySize));
    // The steps stop at the first failure. fsync comes before the link, so the final name is not
    // given to a key that has yet to be flushed.
    const bool written = ::fchmod(out, 0600) == 0 &&
                         WriteAll(out, fresh.bytes.constData(), size_t(kKeySize)) &&
                         ::fsync(out) == 0;
    // Saved at once, because close and unlink may overwrite errno before the message is built.
    const int writeErr = errno;
    ::close(out);
    if (!written) {
      ::unlink(temp.constData());
      return Result::Fail(u"Cannot write the key file "_s + path + u": "_s +
                          SystemReason(writeErr));
    }
    const int linked = ::link(temp.constData(), target.constData());
    const int linkErr = errno;
    ::unlink(temp.constData());
    if (linked != 0 && linkErr != EEXIST) {
      return Result::Fail(u"Cannot create the key file "_s + path + u": "_s +
                          SystemReason(linkErr));
    }
    // Read back what is now in place (ours, or the one that won the race).
  }
  // Reached when the file was missing in the second round too, for example because it was removed
  // right after being linked.
  return Result::Fail(u"Cannot read the key file "_s + path);
}

}  // namespace tw
