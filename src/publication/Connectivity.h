#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

#include "platform/net/TransferLimits.h"
#include "publication/AddressCheckMethod.h"
#include "station/Observable.h"

namespace tw {

class EventReport;
class InstallationSettings;
class OperatorPrompt;
class Publication;
class StationSettings;
class TransferQueue;
struct NowPlaying;
struct StationProfile;

// The watch over the station's address and Internet link: the four check methods with their
// timers (Timer3 and TimerCheckIP) and the page probe, the connection indicator,
// "Обновить IP" and the address notice to the maker's web service.
//
// Main thread only; the probe and the notice run on workers of their own and report back
// here as queued calls.
class Connectivity : public QObject {
  Q_OBJECT
 public:
  static constexpr int kNormalCheckMs = 10000;
  static constexpr int kChangeCheckMs = 5000;
  static constexpr int kProbeMs = 5000;
  static constexpr int kProbeConnectMs = 500;
  // A dial-up link that comes or goes shows within this time.
  static constexpr int kDialUpPollMs = 1000;
  static constexpr char16_t kOn[] = u"ON";
  static constexpr char16_t kOff[] = u"OFF";

  // radio: the broadcast's shown state, whose status the change check reads.
  Connectivity(StationSettings& settings, const InstallationSettings& installation,
               EventReport& report, OperatorPrompt& prompt, StationProfile& profile,
               const NowPlaying& radio, Publication& publication, QObject* parent = nullptr);
  ~Connectivity() override;

  // Start-up: "Обычный" when CheckConnectionMethod1, then "Загрузка страницы" when
  // CheckConnectionMethod2 (the later wins), else "Не использовать"; applied as if chosen.
  void RestoreAtStart();

  // The method (an AddressCheckMethod); setting it switches the timers and the probe and
  // keeps the two stored switches in step.
  Observable<int> Method{int(AddressCheckMethod::None)};
  // ComboBox2 can be used only with "Загрузка страницы".
  Observable<bool> PageListEnabled{false};
  // Label12: "ON" or "OFF".
  Observable<QString> LinkState{QString::fromUtf16(kOff)};

  QTimer Timer3;        // 60 s: dial-up publication (runs from start-up)
  QTimer TimerCheckIP;  // the public address check (off until a method runs it)

  // "Обновить IP" (Image3, IP2): the address looked up, shown and reported.
  void RefreshAddress();
  // A click on the broadcast status panel: GET "/file.php?recieve=" + the address to the
  // maker's web service. Without a configured service it does nothing.
  void NotifyAddress();
  // The check page of ComboBox2's entry.
  QByteArray CheckPage() const;

  // The timers' work, also for tests that drive the clock themselves.
  void DialUpTick();   // Timer3
  void CheckIpTick();  // TimerCheckIP
  void ProbeNow();     // the page probe
  void PollDialUp();   // the dial-up monitor

  // Tests: the probe's period, and the folder the dial-up links are read from.
  void SetProbeIntervalMs(int ms) { probeTimer_.setInterval(ms); }
  void SetLinksFolder(const QString& folder) { linksFolder_ = folder; }
  bool DialUpActive() const;
  bool ProbeRunning() const { return probing_; }

 signals:
  // The probe's result changed (not raised for the first result).
  void ConnectionChanged(bool connected);

 private:
  void Apply(AddressCheckMethod method);
  void Probed(bool connected);

  StationSettings& settings_;
  const InstallationSettings& installation_;
  EventReport& report_;
  OperatorPrompt& prompt_;
  StationProfile& profile_;
  const NowPlaying& radio_;
  Publication& publication_;
  std::unique_ptr<TransferQueue> probeQueue_;
  std::unique_ptr<TransferQueue> noticeQueue_;
  QTimer probeTimer_;
  QTimer dialUpTimer_;
  TransferLimits probeLimits_;
  QString linksFolder_;
  std::optional<bool> lastProbe_;
  std::optional<bool> lastDialUp_;
  bool probing_ = false;
};

}  // namespace tw
