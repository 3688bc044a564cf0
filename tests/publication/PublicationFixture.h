#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "broadcast/NowPlaying.h"
#include "publication/Connectivity.h"
#include "publication/FtpPeer.h"
#include "publication/Publication.h"
#include "report/EventReport.h"
#include "settings/InstallationSettings.h"
#include "settings/StationSettings.h"
#include "station/StationFiles.h"
#include "station/StationProfile.h"
#include "support/TestSupport.h"

namespace tw::test {

// The publication and the address checks, built from their collaborators as a station builds
// them from its folder's installation.ini, and started as its start-up starts them.
struct PublicationParts {
  PublicationParts(const QString& folder, OperatorPrompt& prompt);

  InstallationSettings installation;
  StationSettings settings;
  EventReport report;
  StationFiles files;
  StationProfile profile;
  NowPlaying radio;
  tw::Publication publication;
  tw::Connectivity connectivity;
};

// The two facets in a temporary folder whose installation.ini points both built-in accounts
// at a local FTP server (users "def" and "old", and "file" for ftp.txt), the default account's
// site folder "/site" with its record folders made. The address is always 10.0.0.5 unless a
// test says otherwise; every exchange gives up within a few seconds.
class PublicationFixture : public ::testing::Test {
 protected:
  static constexpr char16_t kAddress[] = u"10.0.0.5";

  PublicationFixture();

  // installation.ini's [Publication] lines with the server's port.
  void WriteInstallation(const QStringList& extraInstallation = {});
  // WriteInstallation, then the facets (new ones each time).
  void MakeFacets(const QStringList& extraInstallation = {});
  Publication& Pub() { return parts_->publication; }
  Connectivity& Links() { return parts_->connectivity; }
  StationSettings& Settings() { return parts_->settings; }
  EventReport& Report() { return parts_->report; }
  StationProfile& Profile() { return parts_->profile; }
  // Runs the operator's PublishAddress and waits for its end; true when it succeeded.
  bool Publish();
  // Waits until n triggers in all have ended.
  bool WaitFinished(size_t n, int ms = 15000);
  QString Path(const QString& name) const { return dir_.path() + u'/' + name; }
  QStringList ReportLines() const;
  QStringList FailureTexts() const;
  QString StationId() const { return parts_->profile.Id.Get(); }

  QTemporaryDir dir_;
  FtpPeer ftp_{{QStringLiteral("def:defpw:def"), QStringLiteral("old:oldpw:old"),
                QStringLiteral("file:filepw:file")}};
  RecordingPrompt prompt_;
  std::unique_ptr<PublicationParts> parts_;
  std::vector<std::pair<Publication::Job, bool>> finished_;
};

}  // namespace tw::test
