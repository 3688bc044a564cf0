#include "publication/PublicationFixture.h"

#include <QDir>

#include "platform/text/LineFile.h"
#include "report/EventReport.h"

using namespace Qt::StringLiterals;

namespace tw::test {

PublicationFixture::PublicationFixture() {
  QDir(ftp_.Root()).mkpath(u"def/site/www/files/Sonvale"_s);
}

PublicationFixture::~PublicationFixture() {
  if (station_) {
    station_->Close();
    station_->Destroy();
  }
}

void PublicationFixture::MakeStation(const QStringList& extraInstallation) {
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
  StationOptions options;
  options.folder = dir_.path();
  options.keyFolder = dir_.path() + u"/keys"_s;
  options.chatPort = 0;
  options.servicePort = 0;
  station_ = std::make_unique<Station>(options, prompt_);
  station_->Start();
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
  for (const QString& line : station_->Report().Lines()) {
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
