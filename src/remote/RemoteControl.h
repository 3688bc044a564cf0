#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "platform/Result.h"
#include "station/Observable.h"

namespace tw {

class AddressPublisher;
class EventReport;
class InstallationSettings;
class OperatorPrompt;
class OscarClient;
class Playlist;
class RadioControl;
class StationSettings;
class Statistics;
class TrackCommands;
struct OscarServer;

// Remote control by instant messages: the station's own account logs in through the OSCAR
// client, and the administrator's messages that equal a command word run the station's own
// commands. Main thread only; a command runs to its end before the next message is read.
class RemoteControl : public QObject {
  Q_OBJECT
 public:
  static constexpr char16_t kEnterAccount[] = u"Введите UIN/Пароль";
  // The reply to an add word whose path names no track the playlist plays.
  static constexpr char16_t kNotAdded[] = u"not added";

  // radio, tracks and playlist: what the command words run.
  RemoteControl(StationSettings& settings, const InstallationSettings& installation,
                EventReport& report, OperatorPrompt& prompt, Statistics& stats, RadioControl& radio,
                TrackCommands& tracks, Playlist& playlist, QObject* parent = nullptr);
  ~RemoteControl() override;

  // The check item N8 "Удаленное управление": unchecked at every start and never saved.
  // Checking it logs in (or asks for the account), unchecking it logs off.
  Observable<bool> Menu{false};

  // Start-up: the account from "UIN:" and "Пароль:", each only when its field is not empty.
  void ApplyAtStart();
  // sBitBtn21 "Применить": the account from both fields, as they are.
  void Apply();
  int AppliedUin() const { return appliedUin_; }
  bool HasAppliedPassword() const { return !appliedPassword_.isEmpty(); }

  // A received message: from the number in "Admin ICQ:" only, each word equal to the text
  // runs its command, in table order.
  void HandleMessage(const QString& text, const QString& sender);
  // The help reply: one line per command, label, blank and the current word; LF between.
  QString HelpReply() const;

  // Where the "ftp" word publishes; null: nowhere.
  void SetPublisher(AddressPublisher* publisher) { publisher_ = publisher; }

  OscarClient& Client() { return *client_; }

  // The log-in server out of installation.ini; the error names the missing or wrong key.
  Result ServerFromInstallation(OscarServer& server) const;

 private:
  void Choose(bool checked);
  void Connect();
  void ReportError(const QString& message);
  void AddFileByMessage(const QString& text, const QString& word, const QString& sender);

  StationSettings& settings_;
  const InstallationSettings& installation_;
  EventReport& report_;
  OperatorPrompt& prompt_;
  Statistics& stats_;
  RadioControl& radio_;
  TrackCommands& tracks_;
  Playlist& playlist_;
  std::unique_ptr<OscarClient> client_;
  AddressPublisher* publisher_ = nullptr;
  int appliedUin_ = 0;
  QString appliedPassword_;
};

}  // namespace tw
