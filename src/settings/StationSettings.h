#pragma once

#include <QDir>
#include <QString>
#include <limits>
#include <vector>

#include "platform/Result.h"
#include "station/Observable.h"

namespace tw {

class IniFile;
class SecretStore;

// The operator settings that survive a restart: every key of options.ini, held as the state
// the controls show. Read once at start-up (Load) and written once at exit (Save); between the
// two the state is the setting. Members are grouped by their options.ini section and named by
// their key. Main thread only.
class StationSettings {
 public:
  enum class Type { String, Integer, Boolean };

  // One key of options.ini, in reading order, with the state it fills.
  struct Key {
    const char16_t* section;
    const char16_t* name;       // as read (matched without case)
    const char16_t* writeName;  // as written on save
    Type type;
    Observable<QString>* text = nullptr;
    Observable<int>* number = nullptr;
    Observable<bool>* flag = nullptr;
    QString def;  // the default as text ("1"/"0" for booleans)
    // An integer shown by a control of a fixed range is held at that range when read, as the
    // control holds it, so the value saved back is the one the operator saw.
    int min = std::numeric_limits<int>::min();
    int max = std::numeric_limits<int>::max();
  };

  // defaultRadioLink comes from the installation settings.
  explicit StationSettings(const QString& defaultRadioLink = {});
  StationSettings(const StationSettings&) = delete;
  StationSettings& operator=(const StationSettings&) = delete;

  // Every key in reading order (80 of them).
  const std::vector<Key>& Keys() const { return keys_; }

  // Reads every key in order; a missing key gives its default. The ICQ and Icecast passwords
  // may be protected or plain in the file.
  void Load(const IniFile& ini, const SecretStore& secrets);
  // Writes every key in order into ini (keys of others stay); the passwords protected.
  // Fails only when a password cannot be protected; it is then left out, never written
  // in the clear.
  Result Save(IniFile& ini, const SecretStore& secrets) const;

  struct RadioSection {
    Observable<QString> Port{QStringLiteral("1620")};
    Observable<QString> Bitrate{QStringLiteral("128")};
    Observable<QString> Genre{QStringLiteral("radio")};
    Observable<QString> RadioName;
    Observable<QString> RadioDisc;
    Observable<QString> RadioLink;
    Observable<QString> MyNick{QStringLiteral("DJ User")};
    Observable<QString> RadioVersion{QStringLiteral("1.0")};
    Observable<QString> MSGNews;
    Observable<int> Share{0};
    Observable<bool> Lossless{false};
    Observable<bool> LocalMode{false};
    Observable<bool> NoEmptyMessages{true};
    Observable<bool> PlayOnStart{true};
    Observable<bool> DisconnectUser{false};
    Observable<bool> RunOnCrash{false};
  } Radio;

  struct UsersSection {
    Observable<QString> MaxUsers{QStringLiteral("0")};
    Observable<int> QueryChangeTrack{5};
    Observable<int> QueryQuality{50};
  } Users;

  struct GeneralSection {
    Observable<bool> VBR{false};
    Observable<bool> SendInfoFTP{true};
    Observable<bool> SavePLonExit{true};
    Observable<bool> UpdateID3Tags{true};
    Observable<bool> RepeateRadio{false};
    Observable<bool> SendCountUsers{true};
    Observable<bool> SendFTPInterval{true};
    Observable<bool> SendInfoRadio{true};
    Observable<bool> LoadPLOnStart{false};
    Observable<bool> AutoBitrate{false};
    Observable<bool> UseHTMLTags{true};
    Observable<bool> ARWindows{false};
    Observable<bool> ARPlayOnStart{false};
    Observable<bool> ARHideToTray{true};
  } General;

  // [Connection] CheckConnection is the playlist menu switch "Название", the same state as
  // [Content] Title, which is read later and so decides it.
  struct ConnectionSection {
    Observable<int> CheckConnectionAdress{0};
    Observable<bool> CheckConnectionMethod1{false};
    Observable<bool> CheckConnectionMethod2{false};
    Observable<bool> FTPDefault{true};
    Observable<bool> FTPUser{false};
    Observable<bool> FTPOld{false};
  } Connection;

  struct ChatSection {
    Observable<bool> Enable{true};
    Observable<bool> SendLastMessage{true};
  } Chat;

  struct ContentSection {
    Observable<bool> Title{true};
    Observable<bool> Time{false};
    Observable<bool> Bitrate{false};
    Observable<bool> ClearOnLoad{false};
  } Content;

  struct SearchSection {
    // The home folder here; a stored Windows root is read as it (FileSearch).
    Observable<QString> Path{QDir::homePath()};
    Observable<QString> SearchText{QStringLiteral("*.mp3")};
    Observable<bool> ClearList{true};
    Observable<bool> NoDupes{true};
    Observable<bool> Recursive{true};
    Observable<bool> DontReadID3{false};
  } Search;

  struct PlaylistSection {
    Observable<int> Column0Width{250};
    Observable<int> Column1Width{380};
    Observable<int> Column2Width{30};
    Observable<int> Column3Width{60};
    Observable<int> Column4Width{60};
  } Playlist;

  // The password is held in plain text in memory only; the file gets the protected form.
  struct IcqSection {
    Observable<QString> UIN;
    Observable<QString> Password;
    Observable<QString> AdminUIN;
    Observable<QString> Chelp{QStringLiteral("help")};
    Observable<QString> Cstart{QStringLiteral("start")};
    Observable<QString> Cstop{QStringLiteral("stop")};
    Observable<QString> Cnext{QStringLiteral("next")};
    Observable<QString> Cprev{QStringLiteral("prev")};
    Observable<QString> Cftp{QStringLiteral("ftp")};
    Observable<QString> Cplaylist{QStringLiteral("playlist")};
    Observable<QString> CAdd{QStringLiteral("add")};
  } ICQ;

  // The source connection to an Icecast 2 server. The password, as the ICQ one, is plain in
  // memory only.
  struct IcecastSection {
    Observable<bool> Enabled{false};
    Observable<QString> Host{QStringLiteral("127.0.0.1")};
    Observable<int> Port{8000};
    Observable<QString> Mount{QStringLiteral("/tonwell.mp3")};
    Observable<QString> User{QStringLiteral("source")};
    Observable<QString> Password;
    Observable<bool> Public{false};
    Observable<QString> Bitrate{QStringLiteral("128")};  // kbit/s, as [Radio] Bitrate
  } Icecast;

  // The broadcast's sound beyond the mixer: loudness normalisation to a target (LUFS),
  // transitions between tracks and the dead-air guard.
  struct SoundSection {
    static constexpr int kMaxCrossfadeSeconds = 10;
    static constexpr int kMaxDeadAirSeconds = 600;
    Observable<bool> Normalize{false};
    Observable<int> TargetLufs{-16};
    Observable<int> Crossfade{0};        // seconds, 0: tracks follow without overlap
    Observable<int> DeadAirSeconds{10};  // 0: no guard
  } Sound;

 private:
  void BuildKeys(const QString& defaultRadioLink);
  std::vector<Key> keys_;
};

}  // namespace tw
