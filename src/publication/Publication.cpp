/*
 * Publishes the station's address by writing a local record and uploading it over FTP, one job at
 * a time. Requests enter waiting_ through Trigger; RunNext takes the front one, and its Begin
 * method writes mystation.txt and posts the upload to a worker queue. A started job finishes in
 * End, directly or through Fail, which frees running_, emits Finished and starts the next.
 * publishing_, port_ and operatorAsked_ describe the job in progress, while applied_ keeps the FTP
 * account from one job to the next.
 */
#include "publication/Publication.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "platform/net/FtpClient.h"
#include "platform/net/TransferQueue.h"
#include "platform/system/LocalAddress.h"
#include "platform/text/LineFile.h"
#include "platform/text/TextToInt.h"
#include "publication/AddressRecord.h"
#include "publication/BareRecord.h"
#include "report/EventReport.h"
#include "report/ReportText.h"
#include "settings/InstallationSettings.h"
#include "settings/StationSettings.h"
#include "station/OperatorPrompt.h"
#include "station/StationFiles.h"
#include "station/StationProfile.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

constexpr qsizetype kAccountFileLines = 4;  // host, port, user, password
constexpr qsizetype kPlayerFileLines = 2;   // the kind, then the station's name or address

// The text names the setting to fill in, so each account has its own. File leaves the switch for
// the common return at the end.
QString NoHost(PublicationAccount account) {
  switch (account) {
    case PublicationAccount::Default:
      return u"FTP-сервер аккаунта \"По умолчанию\" не задан: укажите DefaultHost в разделе "
             u"[Publication] файла installation.ini."_s;
    case PublicationAccount::Old:
      return u"FTP-сервер аккаунта \"Старый сервер\" не задан: укажите OldHost в разделе "
             u"[Publication] файла installation.ini."_s;
    case PublicationAccount::File:
      break;
  }
  return u"В файле ftp.txt не указан FTP-сервер (первая строка)."_s;
}

}  // namespace

Publication::Publication(StationSettings& settings, const InstallationSettings& installation,
                         EventReport& report, OperatorPrompt& prompt, const StationFiles& folder,
                         StationProfile& profile, QObject* parent)
    : QObject(parent),
      settings_(settings),
      installation_(installation),
      report_(report),
      prompt_(prompt),
      folder_(folder),
      profile_(profile),
      queue_(std::make_unique<TransferQueue>()),
      lookup_([] { return LocalAddress::LocalIPAddress(); }) {}

Publication::~Publication() = default;

// Leaves at most one of the three switches on. Account() is read before the first Set, since each
// Set changes what it would return: with FTPDefault and FTPOld both on, FTPOld stays and
// FTPDefault goes off.
void Publication::RestoreAtStart() {
  StationSettings::ConnectionSection& c = settings_.Connection;
  const std::optional<PublicationAccount> chosen = Account();
  c.FTPDefault.Set(chosen == PublicationAccount::Default);
  c.FTPUser.Set(chosen == PublicationAccount::File);
  c.FTPOld.Set(chosen == PublicationAccount::Old);
}

// Later switches override earlier ones: Old wins over File, and File over Default. With none on,
// the result is nullopt.
std::optional<PublicationAccount> Publication::Account() const {
  const StationSettings::ConnectionSection& c = settings_.Connection;
  std::optional<PublicationAccount> chosen;
  if (c.FTPDefault.Get()) {
    chosen = PublicationAccount::Default;
  }
  if (c.FTPUser.Get()) {
    chosen = PublicationAccount::File;
  }
  if (c.FTPOld.Get()) {
    chosen = PublicationAccount::Old;
  }
  return chosen;
}

QString Publication::LookUpAddress() const {
  return lookup_();
}

void Publication::PublishAddress() {
  Trigger(Job::Publish);
}

void Publication::PublishAddressForOperator() {
  Trigger(Job::Publish, true);
}

void Publication::PublishFailureNotice() {
  Trigger(Job::FailureNotice);
}

void Publication::UploadBareRecord() {
  Trigger(Job::Reconnection);
}

void Publication::PublishAtStart() {
  if (!settings_.General.SendInfoFTP.Get()) {
    return;
  }
  // A built-in account the installation has not set up has nowhere to publish: every start
  // of a station without publication would stop at a dialog. The start notes it in the report
  // and goes on; "Отправить на FTP" still shows the message.
  const std::optional<PublicationAccount> chosen = Account();
  if (chosen && *chosen != PublicationAccount::File) {
    const InstallationSettings& installation = installation_;
    const FtpAccount& account = *chosen == PublicationAccount::Default ? installation.DefaultAccount
                                                                       : installation.OldAccount;
    if (account.host.isEmpty()) {
      report_.AddAlways(NoHost(*chosen));
      return;
    }
  }
  // ftp.txt is looked for in the current directory here, but in the station folder by
  // BeginPublish. When the station folder has none, the publication keeps the account applied
  // here.
  const Result applied = ApplyAccount(QDir::currentPath());
  if (!applied) {
    // The start goes on without the publication: the stream is already up, and a start that
    // runs by itself has nobody to close a box.
    report_.AddAlways(applied.error());
    return;
  }
  // In local mode the account is still applied, so a later reconnection upload can use it, but
  // nothing is published now.
  if (!settings_.Radio.LocalMode.Get()) {
    PublishAddress();
  }
}

void Publication::Trigger(Job job, bool operatorAsked) {
  // Each kind of job waits at most once. The running job is no longer in waiting_, so three
  // requests made during a publication lead to one more run, which looks the address up afresh.
  if (std::find(waiting_.begin(), waiting_.end(), job) == waiting_.end()) {
    waiting_.push_back(job);
  }
  // Merged with a check's publication, the operator's still shows its failure.
  operatorWaits_ = operatorWaits_ || operatorAsked;
  RunNext();
}

void Publication::RunNext() {
  if (running_ || waiting_.empty()) {
    return;
  }
  const Job job = waiting_.front();
  waiting_.pop_front();
  // Set before the job begins, so a request made while it runs is queued instead of starting a
  // second one.
  running_ = job;
  // Only a Publish job takes over the operator's request. If a failure notice is ahead in the
  // queue, operatorWaits_ stays set until the publication behind it starts.
  operatorAsked_ = job == Job::Publish && operatorWaits_;
  if (job == Job::Publish) {
    operatorWaits_ = false;
  }
  switch (job) {
    case Job::Publish:
      BeginPublish(RecordContent(Options.Content.Get()));
      break;
    case Job::FailureNotice:
      // The notice, and afterwards the plain address again, whatever was chosen before.
      Options.Content.Set(int(RecordContent::Failure));
      Options.Content.Set(int(RecordContent::Url));
      // The content is passed explicitly because Options.Content already reads Url again at this
      // point.
      BeginPublish(RecordContent::Failure);
      break;
    case Job::Reconnection:
      BeginReconnection();
      break;
  }
}

// Chooses the FTP account for later uploads. Ok does not promise that there is one: with no switch
// on, or without an ftp.txt, applied_ stays as it was and may be empty, which Upload checks. A
// failure leaves applied_ unchanged too.
Result Publication::ApplyAccount(const QString& ftpFolder) {
  const std::optional<PublicationAccount> chosen = Account();
  if (!chosen) {
    return Result::Ok();
  }
  const InstallationSettings& installation = installation_;
  if (*chosen != PublicationAccount::File) {
    const FtpAccount& account = *chosen == PublicationAccount::Default ? installation.DefaultAccount
                                                                       : installation.OldAccount;
    if (account.host.isEmpty()) {
      return Result::Fail(NoHost(*chosen));
    }
    applied_ = account;
    return Result::Ok();
  }
  const QString path = ftpFolder + u"/ftp.txt"_s;
  if (!QFileInfo(path).isFile()) {
    return Result::Ok();  // the client keeps the account it had
  }
  const std::optional<QStringList> lines = LineFile::Read(path);
  if (!lines) {
    return Result::Fail(u"Файл ftp.txt не читается: "_s + path);
  }
  // Checked before the lines are read by index below. Lines after the fourth are ignored.
  if (lines->size() < kAccountFileLines) {
    return Result::Fail(
        u"В файле ftp.txt не хватает строк: нужны четыре (сервер, порт, "
        u"пользователь, пароль), в файле %1."_s.arg(lines->size()));
  }
  const FtpAccount account{lines->at(0), TextToInt(lines->at(1)), lines->at(2), lines->at(3)};
  if (account.host.isEmpty()) {
    return Result::Fail(NoHost(PublicationAccount::File));
  }
  applied_ = account;
  return Result::Ok();
}

void Publication::BeginPublish(RecordContent content) {
  // The account is settled first, so a configuration error stops the job before mystation.txt is
  // rewritten.
  const Result applied = ApplyAccount(folder_.Folder());
  if (!applied) {
    Fail(applied.error());
    return;
  }
  // The address and port are kept in members because Uploaded runs later, when the settings may
  // have changed; the report then names what was really sent.
  publishing_ = LookUpAddress();
  profile_.Address.Set(publishing_);
  port_ = settings_.Radio.Port.Get();
  const QStringList record =
      AddressRecord::Lines(BareRecord::Url(publishing_, port_), content, Options);
  // The local record is written before the upload, so it holds the new address even when the
  // transfer fails.
  const Result written = LineFile::Write(folder_.FilePath(u"mystation.txt"_s), record);
  if (!written) {
    Fail(written.error());
    return;
  }
  const QString playerFile = folder_.FilePath(u"sonvale.ini"_s);
  const bool hasPlayerFile = QFileInfo(playerFile).isFile();
  if (hasPlayerFile) {
    const std::optional<QStringList> lines = LineFile::Read(playerFile);
    if (!lines || lines->size() < kPlayerFileLines) {
      Fail(
          u"В файле sonvale.ini нет второй строки (ID станции или ее адреса): "
          u"создайте файл заново (\"Создать свою радиостанцию\")."_s);
      return;
    }
    // The second line of sonvale.ini is kept in the profile, where BeginReconnection takes it as
    // the remote file name.
    profile_.GenreName.Set(lines->at(1));
  }
  // The marker file is looked for only when there is no sonvale.ini; otherwise marker is false.
  const bool marker =
      !hasPlayerFile && QFileInfo(folder_.FilePath(installation_.MainStationMarker())).isFile();
  // With no account switch on, the path is built as for the File account.
  const QString remote =
      RemotePath::Record(Account().value_or(PublicationAccount::File), hasPlayerFile, marker,
                         installation_.SiteFolder, profile_.Id.Get());
  Upload(remote, LineFile::Join(record));
}

// Writes the URL alone and does not call ApplyAccount, so the upload goes to the account applied
// last.
void Publication::BeginReconnection() {
  publishing_ = LookUpAddress();
  profile_.Address.Set(publishing_);
  port_ = settings_.Radio.Port.Get();
  const Result written = BareRecord::WriteBareRecord(folder_.Folder(), publishing_, port_);
  if (!written) {
    Fail(written.error());
    return;
  }
  // With the switch off the local file is all there is to do, and the job ends as a success
  // without a transfer.
  if (!settings_.General.SendFTPInterval.Get()) {
    End(true);
    return;
  }
  const QString& genre = profile_.GenreName.Get();
  // The name becomes part of the remote path, so one that is not a plain file name is refused. The
  // local record has already been written by then.
  if (!RemotePath::IsPlainName(genre)) {
    Fail(u"Запись не отправлена на FTP: \"%1\" не годится как имя файла."_s.arg(genre));
    return;
  }
  Upload(RemotePath::Reconnection(installation_.SiteFolder, genre),
         LineFile::Join({BareRecord::Url(publishing_, port_)}));
}

void Publication::Upload(const QString& remotePath, const QByteArray& bytes) {
  if (!applied_) {
    Fail(u"Нет FTP-аккаунта: файла ftp.txt нет, и ни одна публикация еще не выбрала аккаунт."_s);
    return;
  }
  // The task gets its own copy of the account, because PublishAtStart can replace applied_ while a
  // transfer is running.
  const FtpAccount account = *applied_;
  const TransferLimits limits = limits_;
  queue_->Post(
      [account, remotePath, bytes, limits](const std::atomic<bool>& cancel) {
        return FtpClient::Upload(account, remotePath, bytes, limits, &cancel);
      },
      [this](const Result& result) { Uploaded(result); });
}

void Publication::Uploaded(const Result& result) {
  if (!result) {
    Fail(result.error());
    return;
  }
  // A reconnection sends only the bare URL, so it neither reports an upload nor sets PublishedIP.
  // A changed address thus still counts as unpublished for the Changes check, which then sends the
  // full record.
  if (running_ != Job::Reconnection) {
    report_.Add(ReportCategory::FtpUpload, ReportText::FtpUpload(publishing_, port_));
    PublishedIP.Set(publishing_);
  }
  End(true);
}

// Ends the job as well as reporting it, so callers must return straight afterwards and not call
// End themselves.
void Publication::Fail(const QString& text) {
  if (operatorAsked_) {
    prompt_.FailureBox(text);
  } else {
    // A check, the start or the remote control: nobody may be at the window to answer a box,
    // and each return of the link would open one more. The report tells it.
    report_.AddAlways(text);
  }
  End(false);
}

void Publication::End(bool ok) {
  // Needs a running job. It is copied and running_ cleared before the signal, so a slot that
  // requests another job can start it at once; the RunNext below then finds it running and
  // returns.
  const Job job = *running_;
  running_.reset();
  emit Finished(job, ok);
  RunNext();
}

}  // namespace tw
