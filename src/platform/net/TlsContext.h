#pragma once

#include <QString>
#include <memory>

struct ssl_ctx_st;

namespace tw {

// A server's TLS set-up: its certificate chain and private key, read from PEM files, and the
// protocols it offers (TLS 1.2 and 1.3 only). Immutable once loaded, so the sockets of any
// thread may share one; a socket made from it keeps it alive for as long as the socket lives,
// so a context replaced by a newer one stays in use by the connections that began with it.
//
// Thread contract: Load on any thread (it reads the files; the main thread at start-up and
// on a reload); the loaded context is then read-only and shared.
class TlsContext {
 public:
  struct Loaded {
    std::shared_ptr<const TlsContext> context;  // null when a file could not be used
    QString file;                               // then the file at fault
    QString reason;                             // and why, in the system's or the library's words

    bool ok() const { return context != nullptr; }
  };

  // certificate: the chain in PEM, the server's own certificate first (a "fullchain" file);
  // key: its private key in PEM, unencrypted (nobody is there to type a pass phrase).
  static Loaded Load(const QString& certificate, const QString& key);

  ~TlsContext();
  TlsContext(const TlsContext&) = delete;
  TlsContext& operator=(const TlsContext&) = delete;

 private:
  friend class TlsSocket;
  struct Free {
    void operator()(ssl_ctx_st* context) const;
  };
  explicit TlsContext(std::unique_ptr<ssl_ctx_st, Free> context);

  std::unique_ptr<ssl_ctx_st, Free> context_;
};

}  // namespace tw
