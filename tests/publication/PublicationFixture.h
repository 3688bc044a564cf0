#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "publication/FtpPeer.h"
#include "publication/Publication.h"
#include "station/Station.h"
#include "support/TestSupport.h"

namespace tw::test {

// A started station in a temporary folder whose installation.ini points both built-in accounts
// at a local FTP server (users "def" and "old", and "file" for ftp.txt), the default account's
// site folder "/site" with its record folders made. The address is always 10.0.0.5 unless a
// test says otherwise; every exchange gives up within a few seconds.
class PublicationFixture : public ::testing::Test {
 protected:
  static constexpr char16_t kAddress[] = u"10.0.0.5";

  PublicationFixture();
  ~PublicationFixture() override;

  // installation.ini's [Publication] lines with the server's port, then the station.
  void MakeStation(const QStringList& extraInstallation = {});
  Publication& Pub() { return station_->Publication(); }
  // Runs the operator's PublishAddress and waits for its end; true when it succeeded.
  bool Publish();
  // Waits until n triggers in all have ended.
  bool WaitFinished(size_t n, int ms = 15000);
  QString Path(const QString& name) const { return dir_.path() + u'/' + name; }
  QStringList ReportLines() const;
  QStringList FailureTexts() const;
  QString StationId() const { return station_->Profile().Id.Get(); }

  QTemporaryDir dir_;
  FtpPeer ftp_{{QStringLiteral("def:defpw:def"), QStringLiteral("old:oldpw:old"),
                QStringLiteral("file:filepw:file")}};
  RecordingPrompt prompt_;
  std::unique_ptr<Station> station_;
  std::vector<std::pair<Publication::Job, bool>> finished_;
};

}  // namespace tw::test
