#pragma once

#include <QByteArrayView>
#include <QString>

#include "platform/Result.h"

namespace tw {

// Writes every byte to the descriptor, going on after a short write and an interrupt; the
// error is the system's reason (a short write on a full disk is followed by one that says why).
Result WriteAll(int fd, QByteArrayView bytes);

// The system's text for an errno value.
QString SystemReason(int err);

}  // namespace tw
