#pragma once

// What the listener fuzz targets share: one application, one station in a temporary folder
// (its servers never listen), and a connection without a socket that drops what is sent.

#include <QCoreApplication>
#include <QTemporaryDir>
#include <memory>

#include "chat/PeerConnection.h"
#include "station/HeadlessPrompt.h"
#include "station/Station.h"

namespace tw::fuzz {

class NullPeer : public PeerConnection {
 public:
  explicit NullPeer(QString address) : address_(std::move(address)) {}
  QString Address() const override { return address_; }
  bool IsOpen() const override { return open_; }
  bool Send(const QByteArray& bytes) override {
    sentBytes_ += bytes.size();
    return true;
  }
  void Close() override { open_ = false; }

 private:
  QString address_;
  bool open_ = true;
  qsizetype sentBytes_ = 0;
};

inline Station& FuzzStation() {
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  static QTemporaryDir dir;
  static HeadlessPrompt prompt;
  static std::unique_ptr<Station> station = [] {
    StationOptions options;
    options.folder = dir.path();
    options.keyFolder = dir.path() + QStringLiteral("/keys");
    options.headless = true;
    return std::make_unique<Station>(options, prompt);
  }();
  return *station;
}

// Deletes the connections released by the last input.
inline void DropReleased() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace tw::fuzz
