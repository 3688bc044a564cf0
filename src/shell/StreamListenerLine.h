#pragma once

#include <QListWidgetItem>
#include <memory>

#include "chat/StreamClients.h"
#include "chat/StreamListenerTip.h"

namespace tw {

// A stream listener's line on the page "Радио": its address, and as its tool tip what the
// stream server tells of it, read when the tip is shown, so the bytes sent are those of now.
// Main thread only.
class StreamListenerLine : public QListWidgetItem {
 public:
  StreamListenerLine(const QString& address, std::shared_ptr<const ListenerDetails> details)
      : QListWidgetItem(address), details_(std::move(details)) {}

  QVariant data(int role) const override {
    if (role == Qt::ToolTipRole && details_) {
      return StreamListenerTip::Text(*details_);
    }
    return QListWidgetItem::data(role);
  }

 private:
  std::shared_ptr<const ListenerDetails> details_;
};

}  // namespace tw
