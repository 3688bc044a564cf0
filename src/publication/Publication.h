#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "platform/Result.h"
#include "platform/net/FtpAccount.h"
#include "platform/net/TransferLimits.h"
#include "publication/PublicationOptions.h"
#include "publication/RemotePath.h"
#include "remote/AddressPublisher.h"
#include "station/Observable.h"

namespace tw {

class EventReport;
class InstallationSettings;
class OperatorPrompt;
class StationFiles;
class StationSettings;
class TransferQueue;
struct StationProfile;

// The station's address published over FTP: the record built and kept as mystation.txt,
// uploaded with the chosen account to the path of that account, then the report line and
// PublishedIP; the failure notice; the bare record uploaded when a lost link comes back.
//
// Main thread only. Only the FTP exchange itself (log-in, upload, close) runs on a worker, so
// a slow or dead server never stops the window. Publications never overlap: a trigger that
// comes while one runs waits for it, and triggers of one kind that wait together run once.
class Publication : public QObject, public AddressPublisher {
  Q_OBJECT
 public:
  // The kinds of trigger, each run in full once it begins.
  enum class Job { Publish, FailureNotice, Reconnection };
  Q_ENUM(Job)

  Publication(StationSettings& settings, const InstallationSettings& installation,
              EventReport& report, OperatorPrompt& prompt, const StationFiles& folder,
              StationProfile& profile, QObject* parent = nullptr);
  ~Publication() override;

  // Start-up: the stored account switches applied in the order FTPDefault, FTPUser, FTPOld,
  // the last one on winning; the other two are switched off.
  void RestoreAtStart();

  // PublishAddress as the connection checks, the start and the remote "ftp" run it: nobody
  // waits at the window for it, so a failure is a report line, never a box.
  void PublishAddress() override;
  // The operator's own "Отправить на FTP" (sSpeedButton1, FTP1, FTP3): a failure is shown.
  void PublishAddressForOperator();
  // The content "Сбой станции:" published, then "URL станции" chosen (after a stream failure:
  // reported, never shown).
  void PublishFailureNotice();
  // The start of the broadcast, once the bare record is written: with SendInfoFTP the account
  // is chosen (ftp.txt from the working folder, as the start has always read it) and, unless
  // the station is local, the address published.
  void PublishAtStart();
  // A lost link came back: the bare record written and, with SendFTPInterval, uploaded with
  // the account last applied to SiteFolder + "/www/files/" + GenreName + ".dat".
  void UploadBareRecord();

  // The station's address as the publication looks it up (LocalIPAddress); tests set it.
  QString LookUpAddress() const;
  void SetAddressLookup(std::function<QString()> lookup) { lookup_ = std::move(lookup); }
  void SetLimits(const TransferLimits& limits) { limits_ = limits; }

  // The account choice the switches make now, if any.
  std::optional<PublicationAccount> Account() const;
  // True from a trigger's first step until its last.
  bool Running() const { return running_.has_value(); }
  int Waiting() const { return int(waiting_.size()); }

  PublicationOptions Options;
  // The address the last upload of the record published (loopback until one did).
  Observable<QString> PublishedIP{QStringLiteral("127.0.0.1")};

 signals:
  // A trigger ran to its end (ok) or stopped at a failing step (the operator has been told).
  void Finished(tw::Publication::Job job, bool ok);

 private:
  void Trigger(Job job, bool operatorAsked = false);
  void RunNext();
  // The steps on the main thread before the exchange; false when they ended the trigger.
  // Each ends the trigger itself when a step fails.
  void BeginPublish(RecordContent content);
  void BeginReconnection();
  // The first step: the chosen account applied; ftpFolder is where ftp.txt is read.
  Result ApplyAccount(const QString& ftpFolder);
  void Upload(const QString& remotePath, const QByteArray& bytes);
  void Uploaded(const Result& result);
  void End(bool ok);
  void Fail(const QString& text);

  StationSettings& settings_;
  const InstallationSettings& installation_;
  EventReport& report_;
  OperatorPrompt& prompt_;
  const StationFiles& folder_;
  StationProfile& profile_;
  std::unique_ptr<TransferQueue> queue_;
  std::function<QString()> lookup_;
  TransferLimits limits_;
  std::optional<FtpAccount> applied_;  // what the FTP client holds; none until one is applied
  std::optional<Job> running_;
  std::deque<Job> waiting_;
  bool operatorWaits_ = false;  // the waiting Publish includes the operator's own
  bool operatorAsked_ = false;  // the running trigger is the operator's: a failure is shown
  QString publishing_;          // the address and radio port the running trigger publishes
  QString port_;
};

}  // namespace tw
