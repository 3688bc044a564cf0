/*
 * Carries the live input's settings between their observable fields and the ini file. Load reads
 * each key with a default and brings a damaged count or an unknown recording choice back to a
 * usable value. Presenters sit in rows numbered from 1, and their passwords pass through the
 * SecretStore in both directions.
 */
#include "live/LiveSettings.h"

#include <algorithm>

#include "platform/ini/IniFile.h"
#include "platform/system/SecretStore.h"

namespace tw {

namespace {

constexpr char16_t kSection[] = u"Live";

QString Numbered(const char16_t* key, int n) {
  return QString::fromUtf16(key) + QString::number(n);
}

}  // namespace

void LiveSettings::Load(const IniFile& ini, const SecretStore& secrets) {
  const QStringView section(kSection);
  Enabled.Set(ini.ReadBool(section, u"Enabled", false));
  Mount.Set(ini.ReadString(section, u"Mount", QStringLiteral("live")));
  TakeAir.Set(ini.ReadBool(section, u"TakeAir", true));
  Record.Set(ini.ReadBool(section, u"Record", false));
  RecordFolder.Set(ini.ReadString(section, u"RecordFolder", QString()));
  const QString what = ini.ReadString(section, u"RecordWhat", QString::fromUtf16(kRecordAll));
  // Anything but "live", in whatever case, counts as all. The spelling is made exact ("LIVE"
  // becomes "live") because LiveInput compares it case-sensitively.
  RecordWhat.Set(what.compare(QStringView(kRecordLive), Qt::CaseInsensitive) == 0
                     ? QString::fromUtf16(kRecordLive)
                     : QString::fromUtf16(kRecordAll));
  // A count of 250 is read as 100, and -3 as 0.
  const int count = std::clamp(ini.ReadInteger(section, u"Presenters", 0), 0, kMaxPresenters);
  std::vector<LivePresenter> presenters;
  for (int i = 1; i <= count; ++i) {
    LivePresenter p;
    p.name = ini.ReadString(section, Numbered(u"Presenter", i), QString()).trimmed();
    QString plain;
    // A value that cannot be opened (another user's key, a damaged file) is no password.
    const QString stored = ini.ReadString(section, Numbered(u"Password", i), QString());
    p.password = secrets.Unprotect(stored, &plain) ? plain : QString();
    // A row without a name is skipped and later ones move up, so the next Save closes the gap.
    if (!p.name.isEmpty()) {
      presenters.push_back(std::move(p));
    }
  }
  Presenters.Set(presenters);
}

Result LiveSettings::Save(IniFile& ini, const SecretStore& secrets) const {
  const QStringView section(kSection);
  ini.WriteBool(section, u"Enabled", Enabled.Get());
  ini.WriteString(section, u"Mount", Mount.Get());
  ini.WriteBool(section, u"TakeAir", TakeAir.Get());
  Result outcome = Result::Ok();
  const std::vector<LivePresenter>& presenters = Presenters.Get();
  // Rows past the new count are emptied: a password there, protected or not, is no one's now.
  const int before = std::clamp(ini.ReadInteger(section, u"Presenters", 0), 0, kMaxPresenters);
  // This has to come before the new count is written, since the old one is read from the same key.
  // With 5 rows before and 3 now, rows 4 and 5 are emptied.
  for (int n = int(presenters.size()) + 1; n <= before; ++n) {
    ini.WriteString(section, Numbered(u"Presenter", n), QString());
    ini.WriteString(section, Numbered(u"Password", n), QString());
  }
  ini.WriteInteger(section, u"Presenters", int(presenters.size()));
  for (std::size_t i = 0; i < presenters.size(); ++i) {
    const int n = int(i) + 1;
    ini.WriteString(section, Numbered(u"Presenter", n), presenters[i].name);
    QString stored;
    const Result r = secrets.Protect(presenters[i].password, &stored);
    // One failure does not stop the save: the other rows and keys are still written, and the last
    // failure is returned.
    if (!r) {
      outcome = r;
      stored.clear();  // never the password in the clear
    }
    ini.WriteString(section, Numbered(u"Password", n), stored);
  }
  ini.WriteBool(section, u"Record", Record.Get());
  ini.WriteString(section, u"RecordFolder", RecordFolder.Get());
  ini.WriteString(section, u"RecordWhat", RecordWhat.Get());
  return outcome;
}

}  // namespace tw
