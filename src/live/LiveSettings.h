#pragma once

#include <QString>
#include <vector>

#include "platform/Result.h"
#include "station/Observable.h"

namespace tw {

class IniFile;
class SecretStore;

// One presenter who may go on air through the live input: the name they log in with (and
// that the titles and the report show) and their password, plain in memory only.
struct LivePresenter {
  QString name;
  QString password;
  bool operator==(const LivePresenter&) const = default;
};

// The live input's settings, section [Live] of options.ini: on or off, the mount, whether a
// source takes the air at once, the presenters (Presenters=count, PresenterN and PasswordN,
// the passwords protected as the ICQ password is; a plain one found there is read and goes
// back protected) and the recording of the air. Main thread only.
class LiveSettings {
 public:
  static constexpr char16_t kRecordAll[] = u"all";
  static constexpr char16_t kRecordLive[] = u"live";
  // More presenters than this in a file are not read: a damaged count cannot make a
  // million rows.
  static constexpr int kMaxPresenters = 100;

  Observable<bool> Enabled{false};
  Observable<QString> Mount{QStringLiteral("live")};
  Observable<bool> TakeAir{true};
  Observable<std::vector<LivePresenter>> Presenters;
  Observable<bool> Record{false};
  Observable<QString> RecordFolder;
  Observable<QString> RecordWhat{QString::fromUtf16(kRecordAll)};

  void Load(const IniFile& ini, const SecretStore& secrets);
  // Fails only when a password cannot be protected; it is then left out, never written in
  // the clear.
  Result Save(IniFile& ini, const SecretStore& secrets) const;
};

}  // namespace tw
