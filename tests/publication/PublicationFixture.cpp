#include "publication/PublicationFixture.h"

#include <QDir>

#include "platform/system/StationIdentity.h"
#include "platform/text/LineFile.h"

using namespace Qt::StringLiterals;

namespace tw::test {

PublicationParts::PublicationParts(const QString& folder, OperatorPrompt& prompt)
    : installation(InstallationSettings::Load(folder)),
      settings(installation.RadioLink),
      files(folder),
      publication(settings, installation, report, prompt, files, profile),
      connectivity(settings, installation, report, prompt, profile, radio, publication) {
  // What the station's start-up does for these two: the timer that runs from the start, the
  // stored account and check method, this machine's ID, nothing published yet.
  connectivity.Timer3.start();
  publication.RestoreAtStart();
  connectivity.RestoreAtStart();
  profile.Id.Set(StationIdentity::StationId());
  publication.PublishedIP.Set(u"127.0.0.1"_s);
}

PublicationFixture::PublicationFixture() {
  // The path begins with the home folder of user "def", so that user sees it as
  // /site/www/files/Sonvale.
  QDir(ftp_.Root()).mkpath(u"def/site/www/files/Sonvale"_s);
}

void PublicationFixture::WriteInstallation(const QStringList& extraInstallation) {
  const QString port = QString::number(ftp_.Port());
  QStringList ini{u"[Publication]"_s,
                  u"DefaultHost=127.0.0.1"_s,
                  u"DefaultPort="_s + port,
                  u"DefaultUser=def"_s,
                  u"DefaultPassword=defpw"_s,
                  u"SiteFolder=/site"_s,
                  u"OldHost=127.0.0.1"_s,
                  u"OldPort="_s + port,
                  u"OldUser=old"_s,
                  u"OldPassword=oldpw"_s,
                  u"MainStationNumber=123456789"_s};
  for (const QString& line : extraInstallation) {  // a key given again replaces the one above
    const QString key = line.section(u'=', 0, 0) + u'=';
    ini.erase(std::remove_if(ini.begin(), ini.end(),
                             [&](const QString& old) { return old.startsWith(key); }),
              ini.end());
    ini << line;
  }
  ASSERT_TRUE(LineFile::Write(Path(u"installation.ini"_s), ini).ok());
}

void PublicationFixture::MakeFacets(const QStringList& extraInstallation) {
  WriteInstallation(extraInstallation);
  parts_.reset();
  parts_ = std::make_unique<PublicationParts>(dir_.path(), prompt_);
  Pub().SetAddressLookup([] { return QString::fromUtf16(kAddress); });
  Pub().SetLimits({2000, 4000});
  QObject::connect(&Pub(), &Publication::Finished,
                   [this](Publication::Job job, bool ok) { finished_.emplace_back(job, ok); });
}

bool PublicationFixture::Publish() {
  const size_t before = finished_.size();
  Pub().PublishAddressForOperator();
  return WaitFinished(before + 1) && finished_.back().second;
}

bool PublicationFixture::WaitFinished(size_t n, int ms) {
  return WaitUntil([&] { return finished_.size() >= n; }, ms);
}

QStringList PublicationFixture::ReportLines() const {
  QStringList lines;
  for (const QString& line : parts_->report.Lines()) {
    lines << line.mid(line.indexOf(u"] "_s) + 2);  // without the time prefix
  }
  return lines;
}

QStringList PublicationFixture::FailureTexts() const {
  QStringList texts;
  for (const auto& call : prompt_.calls) {
    if (call.what == u"FailureBox"_s) {
      texts << call.text;
    }
  }
  return texts;
}

}  // namespace tw::test
