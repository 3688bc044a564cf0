/*
 * Turns the chosen check method into running timers, and their ticks into publications, uploads
 * and the ON/OFF indicator. Setting Method reaches Apply through an observer, which starts or
 * stops the address check and the page probe; the ticks read Method again and hand the work to
 * Publication. RestoreAtStart applies the stored switches and starts the dial-up poll. The probe
 * and that poll both write LinkState, so it shows whichever changed last.
 */
#include "publication/Connectivity.h"

#include <QUrl>

#include "broadcast/NowPlaying.h"
#include "platform/net/HttpClient.h"
#include "platform/net/TransferQueue.h"
#include "platform/system/DialUpLinks.h"
#include "publication/Publication.h"
#include "report/EventReport.h"
#include "report/ReportText.h"
#include "settings/InstallationSettings.h"
#include "settings/StationSettings.h"
#include "station/OperatorPrompt.h"
#include "station/StationProfile.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

constexpr int kDialUpPublishMs = 60000;
// The check's interval before a method sets its own.
constexpr int kCheckIpMs = 10000;
// A page that has not answered in 4 s will not answer before the next probe is due.
constexpr int kProbeTransferMs = 4000;

}  // namespace

Connectivity::Connectivity(StationSettings& settings, const InstallationSettings& installation,
                           EventReport& report, OperatorPrompt& prompt, StationProfile& profile,
                           const NowPlaying& radio, Publication& publication, QObject* parent)
    : QObject(parent),
      settings_(settings),
      installation_(installation),
      report_(report),
      prompt_(prompt),
      profile_(profile),
      radio_(radio),
      publication_(publication),
      probeQueue_(std::make_unique<TransferQueue>()),
      noticeQueue_(std::make_unique<TransferQueue>()),
      probeLimits_{kProbeConnectMs, kProbeTransferMs},
      linksFolder_(QString::fromUtf16(DialUpLinks::kSystemLinks)) {
  probeTimer_.setInterval(kProbeMs);
  connect(&probeTimer_, &QTimer::timeout, this, &Connectivity::ProbeNow);
  dialUpTimer_.setInterval(kDialUpPollMs);
  connect(&dialUpTimer_, &QTimer::timeout, this, &Connectivity::PollDialUp);
  Timer3.setInterval(kDialUpPublishMs);
  TimerCheckIP.setInterval(kCheckIpMs);
  connect(&Timer3, &QTimer::timeout, this, &Connectivity::DialUpTick);
  connect(&TimerCheckIP, &QTimer::timeout, this, &Connectivity::CheckIpTick);
  // Registered after the timers have their intervals and slots, since Apply starts and stops them.
  Method.Observe([this](int method) { Apply(AddressCheckMethod(method)); });
}

// Defined here because the header only forward-declares TransferQueue, and the unique_ptr members
// need the complete type to delete it.
Connectivity::~Connectivity() = default;

// Both switches are read before the method is applied, because Apply rewrites them. Changes has no
// switch of its own: it leaves both off, and a start that finds both off restores None.
void Connectivity::RestoreAtStart() {
  const StationSettings::ConnectionSection& c = settings_.Connection;
  AddressCheckMethod method = AddressCheckMethod::None;
  if (c.CheckConnectionMethod1.Get()) {
    method = AddressCheckMethod::Normal;
  }
  if (c.CheckConnectionMethod2.Get()) {
    method = AddressCheckMethod::PageLoad;
  }
  if (Method.Get() == int(method)) {
    Apply(method);  // unchanged, so no observer runs: the timers are set all the same
  } else {
    Method.Set(int(method));
  }
  // The state found now is the baseline, so the first poll reports a change only if the link
  // really came or went since.
  lastDialUp_ = DialUpActive();
  dialUpTimer_.start();
}

void Connectivity::Apply(AddressCheckMethod method) {
  StationSettings::ConnectionSection& c = settings_.Connection;
  c.CheckConnectionMethod1.Set(method == AddressCheckMethod::Normal);
  c.CheckConnectionMethod2.Set(method == AddressCheckMethod::PageLoad);
  PageListEnabled.Set(method == AddressCheckMethod::PageLoad);
  QTimer& check = TimerCheckIP;
  switch (method) {
    case AddressCheckMethod::Normal:
    case AddressCheckMethod::Changes:
      check.setInterval(method == AddressCheckMethod::Normal ? kNormalCheckMs : kChangeCheckMs);
      check.start();
      probeTimer_.stop();
      break;
    case AddressCheckMethod::PageLoad:
      check.stop();
      probeTimer_.start();
      // Probes at once, so the first result does not wait for a full timer period.
      ProbeNow();
      break;
    case AddressCheckMethod::None:
      check.stop();
      probeTimer_.stop();
      break;
  }
}

bool Connectivity::DialUpActive() const {
  return DialUpLinks::Active(linksFolder_);
}

// Publishes without comparing addresses, but only while the method is Normal and a dial-up link is
// up.
void Connectivity::DialUpTick() {
  if (Method.Get() == int(AddressCheckMethod::Normal) && DialUpActive()) {
    publication_.PublishAddress();
  }
}

void Connectivity::CheckIpTick() {
  const auto method = AddressCheckMethod(Method.Get());
  if (method == AddressCheckMethod::Normal) {
    // Normal publishes on every tick, changed or not. Ticks that come during a transfer do not
    // pile up, because Publication keeps at most one waiting job of a kind.
    publication_.PublishAddress();
    return;
  }
  if (method != AddressCheckMethod::Changes ||
      radio_.Status.Get() != QString::fromUtf16(NowPlaying::kPlaying)) {
    return;
  }
  // A publication that succeeds sets PublishedIP to the address it published; one that fails
  // leaves it, so the next tick tries again. A check that comes while one waits adds nothing.
  if (publication_.LookUpAddress() != publication_.PublishedIP.Get() && !publication_.Running() &&
      publication_.Waiting() == 0) {
    publication_.PublishAddress();
  }
}

void Connectivity::PollDialUp() {
  const bool up = DialUpActive();
  if (lastDialUp_ == up) {
    return;
  }
  lastDialUp_ = up;
  LinkState.Set(QString::fromUtf16(up ? kOn : kOff));
}

QByteArray Connectivity::CheckPage() const {
  const auto& pages = installation_.CheckPages;
  const int index = settings_.Connection.CheckConnectionAdress.Get();
  // An index outside the list falls back to the first page: with three pages, both -1 and 3 give
  // pages[0]. The list must therefore hold at least one page.
  const QString& page = index >= 0 && index < int(pages.size()) ? pages[size_t(index)] : pages[0];
  return QUrl(page).toEncoded();
}

void Connectivity::ProbeNow() {
  // One probe at a time: a tick that finds one still running is dropped, not queued.
  if (probing_) {
    return;
  }
  probing_ = true;
  const QByteArray page = CheckPage();
  // The page and the limits are copied into the task, so the worker does not read members that the
  // main thread may change.
  const TransferLimits limits = probeLimits_;
  probeQueue_->Post(
      [page, limits](const std::atomic<bool>& cancel) {
        return HttpClient::Answers(page, limits, &cancel) ? Result::Ok() : Result::Fail(QString());
      },
      [this](const Result& result) { Probed(result.ok()); });
}

void Connectivity::Probed(bool connected) {
  // Cleared before any early return; otherwise ProbeNow would refuse every later probe.
  probing_ = false;
  if (Method.Get() != int(AddressCheckMethod::PageLoad)) {
    return;  // the method changed while the probe ran
  }
  const bool first = !lastProbe_.has_value();
  // Only changes count. The results true, true, false, true give the baseline, nothing, OFF, then
  // ON with an upload. lastProbe_ survives a change of method, so after a return to PageLoad the
  // first result is compared with the old one.
  if (!first && *lastProbe_ == connected) {
    return;
  }
  lastProbe_ = connected;
  if (first) {
    return;  // the starting state, no event
  }
  emit ConnectionChanged(connected);
  LinkState.Set(QString::fromUtf16(connected ? kOn : kOff));
  if (connected) {
    publication_.UploadBareRecord();
  }
}

void Connectivity::RefreshAddress() {
  // One lookup: the address shown is the address reported.
  const QString address = publication_.LookUpAddress();
  profile_.Address.Set(address);
  report_.Add(ReportCategory::AddressUpdated, ReportText::AddressUpdated(address));
}

void Connectivity::NotifyAddress() {
  QString host = installation_.NotifyHost.trimmed();
  if (host.isEmpty()) {
    return;
  }
  if (!host.contains(u"://"_s)) {
    host = u"http://"_s + host;
  }
  while (host.endsWith(u'/')) {
    host.chop(1);
  }
  // The address is percent-encoded on its own, so reserved characters in it cannot alter the
  // query.
  const QByteArray url = QUrl(host).toEncoded() +
                         "/file.php?recieve=" + QUrl::toPercentEncoding(profile_.Address.Get());
  // A queue separate from the probe's, so neither request waits behind the other. Success is
  // silent; a failure opens a box.
  noticeQueue_->Post(
      [url](const std::atomic<bool>& cancel) { return HttpClient::Get(url, {}, &cancel); },
      [this](const Result& result) {
        if (!result) {
          prompt_.FailureBox(result.error());
        }
      });
}

}  // namespace tw
