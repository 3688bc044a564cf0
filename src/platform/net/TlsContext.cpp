#include "platform/net/TlsContext.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <QFile>

namespace tw {
namespace {

// The oldest error OpenSSL queued on this thread as text (its reason alone: no key material
// is ever part of it), and the queue emptied.
QString TakeLibraryError(const char* fallback) {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  const char* reason = code != 0 ? ERR_reason_error_string(code) : nullptr;
  return QString::fromLatin1(reason != nullptr ? reason : fallback);
}

// Whether the file can be opened for reading; else why not, as the system says it.
QString Unreadable(const QString& path) {
  QFile file(path);
  if (path.isEmpty()) {
    return QStringLiteral("no file named");
  }
  return file.open(QIODevice::ReadOnly) ? QString() : file.errorString();
}

// A key file protected by a pass phrase is refused instead of asking for the phrase on the
// terminal.
int NoPassPhrase(char*, int, int, void*) {
  return 0;
}

}  // namespace

void TlsContext::Free::operator()(ssl_ctx_st* context) const {
  SSL_CTX_free(context);
}

TlsContext::TlsContext(std::unique_ptr<ssl_ctx_st, Free> context) : context_(std::move(context)) {}

TlsContext::~TlsContext() = default;

TlsContext::Loaded TlsContext::Load(const QString& certificate, const QString& key) {
  Loaded loaded;
  const auto fail = [&loaded](const QString& file, QString reason) {
    loaded.file = file;
    loaded.reason = std::move(reason);
    return loaded;
  };
  for (const QString* file : {&certificate, &key}) {
    if (QString why = Unreadable(*file); !why.isEmpty()) {
      return fail(*file, why);
    }
  }
  ERR_clear_error();
  std::unique_ptr<ssl_ctx_st, Free> context(SSL_CTX_new(TLS_server_method()));
  if (!context) {
    return fail(certificate, TakeLibraryError("out of memory"));
  }
  SSL_CTX* ctx = context.get();
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  SSL_CTX_set_options(
      ctx, SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE | SSL_OP_NO_COMPRESSION);
  // Sends may take part of what is offered (the stream server moves on from where the socket
  // stopped) and are retried from a buffer rebuilt elsewhere; the buffers of an idle
  // connection are given back, which is nearly every listener between two writes.
  SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER |
                            SSL_MODE_RELEASE_BUFFERS);
  SSL_CTX_set_default_passwd_cb(ctx, NoPassPhrase);
  const QByteArray certificatePath = QFile::encodeName(certificate);
  const QByteArray keyPath = QFile::encodeName(key);
  if (SSL_CTX_use_certificate_chain_file(ctx, certificatePath.constData()) != 1) {
    return fail(certificate, TakeLibraryError("not a PEM certificate"));
  }
  if (SSL_CTX_use_PrivateKey_file(ctx, keyPath.constData(), SSL_FILETYPE_PEM) != 1) {
    return fail(key, TakeLibraryError("not a PEM private key"));
  }
  if (SSL_CTX_check_private_key(ctx) != 1) {
    return fail(key, TakeLibraryError("the key does not match the certificate"));
  }
  loaded.context = std::shared_ptr<const TlsContext>(new TlsContext(std::move(context)));
  return loaded;
}

}  // namespace tw
