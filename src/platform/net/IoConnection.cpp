/*
 * Passes writes and closing on to the pool while open_ is set; QPointer nulls pool_ when the pool
 * dies, so later calls skip it.
 */
#include "platform/net/IoConnection.h"

#include "platform/net/IoSocket.h"
#include "platform/net/IoThreadPool.h"

namespace tw {

// id_ reads socket_, since the parameter is already moved from; socket_ must stay declared before
// id_ and be non-null.
IoConnection::IoConnection(IoThreadPool& pool, std::shared_ptr<IoSocket> socket, int thread,
                           QString peerAddress, QObject* parent)
    : QObject(parent),
      pool_(&pool),
      socket_(std::move(socket)),
      id_(socket_->id),
      thread_(thread),
      peerAddress_(std::move(peerAddress)) {}

IoConnection::~IoConnection() {
  Close();
  if (pool_) {
    pool_->Forget(*this);
  }
}

bool IoConnection::Write(const QByteArray& bytes) {
  if (open_ && pool_ && !bytes.isEmpty()) {
    pool_->Send(*this, bytes);
  }
  return true;
}

void IoConnection::Close(int graceMs) {
  if (!open_) {
    return;
  }
  open_ = false;
  if (pool_) {
    pool_->CloseSocket(*this, graceMs);
  }
}

void IoConnection::Abort() {
  if (!open_) {
    return;
  }
  open_ = false;
  if (pool_) {
    pool_->AbortSocket(*this);
  }
}

}  // namespace tw
