#pragma once

namespace tw {

// The publication of the address record as the remote control's "ftp" word runs it: the same
// command as the operator's "Отправить на FTP". The publication facet implements it; until it
// is plugged in (RemoteControl::SetPublisher) the word does nothing. Main thread only.
class AddressPublisher {
 public:
  virtual ~AddressPublisher() = default;
  virtual void PublishAddress() = 0;
};

}  // namespace tw
