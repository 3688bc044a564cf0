/*
 * Ties the station's settings to their places in the ini file through one table, keys_, which Load
 * and Save both walk from top to bottom. The constructor sets the starting texts and then calls
 * BuildKeys, which records each state's value at that moment as the default for a missing key. The
 * rows point at the states inside this object, so they are valid only while it stays where it is.
 * The two password keys pass through the SecretStore in both directions; other values are read and
 * written directly.
 */
#include "settings/StationSettings.h"

#include <algorithm>

#include "platform/ini/IniFile.h"
#include "platform/system/SecretStore.h"

namespace tw {
namespace {

// These are the section names as they stand in the file. Changing one makes Load miss the values
// in files already saved and fall back to the defaults.
constexpr const char16_t* kRadio = u"Radio";
constexpr const char16_t* kUsers = u"Users";
constexpr const char16_t* kGeneral = u"General";
constexpr const char16_t* kConnection = u"Connection";
constexpr const char16_t* kChat = u"Chat";
constexpr const char16_t* kContent = u"Content";
constexpr const char16_t* kSearch = u"Search";
constexpr const char16_t* kPlaylist = u"Playlist";
constexpr const char16_t* kIcq = u"ICQ";
constexpr const char16_t* kIcecast = u"Icecast";
constexpr const char16_t* kSound = u"Sound";

// Decides which rows Load and Save send through the SecretStore. A new secret setting has to be
// added here, or it is written in clear like other text. The views compare the characters;
// comparing bare pointers would only compare addresses.
bool IsPasswordKey(const StationSettings::Key& key) {
  const QStringView section(key.section);
  return (section == QStringView(kIcq) || section == QStringView(kIcecast)) &&
         QStringView(key.name) == QStringView(u"Password");
}

}  // namespace

StationSettings::StationSettings(const QString& defaultRadioLink) {
  // These values must be set before BuildKeys runs, because it takes the defaults from the states.
  Radio.RadioName.Set(QStringLiteral("Трелинка"));
  Radio.RadioDisc.Set(QStringLiteral("Прослушивание рингтонов группы"));
  Radio.RadioLink.Set(defaultRadioLink);
  BuildKeys(defaultRadioLink);
}

// Appends the rows without clearing the table, so it is meant to run once, while the states still
// hold their starting values; later it would record changed settings as defaults.
void StationSettings::BuildKeys(const QString& defaultRadioLink) {
  auto text = [this](const char16_t* section, const char16_t* name, Observable<QString>& state) {
    // The name is given twice, once for reading and once for writing, so that a row can read one
    // spelling and write another.
    keys_.push_back({section, name, name, Type::String, &state, nullptr, nullptr, state.Get()});
  };
  auto number = [this](const char16_t* section, const char16_t* name, Observable<int>& state) {
    // Defaults are kept as text for all three types; Load turns this one back into a number, so 5
    // is stored as "5" and read as 5 again.
    keys_.push_back({section, name, name, Type::Integer, nullptr, &state, nullptr,
                     QString::number(state.Get())});
  };
  auto flag = [this](const char16_t* section, const char16_t* name, Observable<bool>& state) {
    keys_.push_back({section, name, name, Type::Boolean, nullptr, nullptr, &state,
                     state.Get() ? QStringLiteral("1") : QStringLiteral("0")});
  };

  // The order in which the keys are read; it matters where two keys share one state.
  text(kRadio, u"Port", Radio.Port);
  text(kRadio, u"Bitrate", Radio.Bitrate);
  text(kRadio, u"Genre", Radio.Genre);
  text(kRadio, u"RadioName", Radio.RadioName);
  text(kRadio, u"RadioDisc", Radio.RadioDisc);
  text(kRadio, u"RadioLink", Radio.RadioLink);
  // Here and below, keys_.back() means the row just added. Such a line must stay directly behind
  // its own call, or it changes a different row.
  keys_.back().def = defaultRadioLink;
  text(kRadio, u"MyNick", Radio.MyNick);
  text(kRadio, u"RadioVersion", Radio.RadioVersion);
  text(kRadio, u"MSGNews", Radio.MSGNews);
  number(kRadio, u"Share", Radio.Share);
  // The bounds act in Load only: a stored 150 is read as 100, while Save writes the state as it
  // is.
  keys_.back().min = 0;  // the slider "Share Mode:"
  keys_.back().max = 100;
  flag(kRadio, u"Lossless", Radio.Lossless);
  text(kUsers, u"MaxUsers", Users.MaxUsers);
  number(kUsers, u"QueryChangeTrack", Users.QueryChangeTrack);
  number(kUsers, u"QueryQuality", Users.QueryQuality);
  flag(kGeneral, u"VBR", General.VBR);
  flag(kGeneral, u"SendInfoFTP", General.SendInfoFTP);
  flag(kGeneral, u"SavePLonExit", General.SavePLonExit);
  flag(kGeneral, u"UpdateID3Tags", General.UpdateID3Tags);
  flag(kGeneral, u"RepeateRadio", General.RepeateRadio);
  flag(kGeneral, u"SendCountUsers", General.SendCountUsers);
  flag(kGeneral, u"SendFTPInterval", General.SendFTPInterval);
  flag(kGeneral, u"SendInfoRadio", General.SendInfoRadio);
  flag(kGeneral, u"LoadPLOnStart", General.LoadPLOnStart);
  flag(kGeneral, u"AutoBitrate", General.AutoBitrate);
  flag(kGeneral, u"UseHTMLTags", General.UseHTMLTags);
  flag(kRadio, u"LocalMode", Radio.LocalMode);
  number(kConnection, u"CheckConnectionAdress", Connection.CheckConnectionAdress);
  // The playlist switch "Название" is stored twice; [Content] Title, read later, decides it.
  flag(kConnection, u"CheckConnection", Content.Title);
  // This row has its own default instead of the state's starting value. It has no lasting effect,
  // since the later [Content] Title row sets the same state again, even when its key is missing.
  // Save writes the one state under both keys.
  keys_.back().def = QStringLiteral("0");
  flag(kConnection, u"CheckConnectionMethod1", Connection.CheckConnectionMethod1);
  flag(kConnection, u"CheckConnectionMethod2", Connection.CheckConnectionMethod2);
  flag(kConnection, u"FTPDefault", Connection.FTPDefault);
  flag(kConnection, u"FTPUser", Connection.FTPUser);
  flag(kConnection, u"FTPOld", Connection.FTPOld);
  flag(kChat, u"Enable", Chat.Enable);
  flag(kChat, u"SendLastMessage", Chat.SendLastMessage);
  // Must stay behind the CheckConnection row: with CheckConnection=1 and Title=0 in the file the
  // switch ends up off, and the opposite order would leave it on.
  flag(kContent, u"Title", Content.Title);
  flag(kContent, u"Time", Content.Time);
  flag(kContent, u"Bitrate", Content.Bitrate);
  flag(kContent, u"ClearOnLoad", Content.ClearOnLoad);
  flag(kRadio, u"NoEmptyMessages", Radio.NoEmptyMessages);
  flag(kRadio, u"PlayOnStart", Radio.PlayOnStart);
  flag(kRadio, u"DisconnectUser", Radio.DisconnectUser);
  flag(kGeneral, u"ARWindows", General.ARWindows);
  flag(kGeneral, u"ARPlayOnStart", General.ARPlayOnStart);
  flag(kGeneral, u"ARHideToTray", General.ARHideToTray);
  text(kSearch, u"Path", Search.Path);
  text(kSearch, u"SearchText", Search.SearchText);
  flag(kSearch, u"ClearList", Search.ClearList);
  flag(kSearch, u"NoDupes", Search.NoDupes);
  flag(kSearch, u"Recursive", Search.Recursive);
  flag(kSearch, u"DontReadID3", Search.DontReadID3);
  number(kPlaylist, u"Column0Width", Playlist.Column0Width);
  number(kPlaylist, u"Column1Width", Playlist.Column1Width);
  number(kPlaylist, u"Column2Width", Playlist.Column2Width);
  number(kPlaylist, u"Column3Width", Playlist.Column3Width);
  number(kPlaylist, u"Column4Width", Playlist.Column4Width);
  flag(kRadio, u"RunOnCrash", Radio.RunOnCrash);
  text(kIcq, u"UIN", ICQ.UIN);
  text(kIcq, u"Password", ICQ.Password);
  text(kIcq, u"AdminUIN", ICQ.AdminUIN);
  text(kIcq, u"Chelp", ICQ.Chelp);
  text(kIcq, u"Cstart", ICQ.Cstart);
  text(kIcq, u"Cstop", ICQ.Cstop);
  text(kIcq, u"Cnext", ICQ.Cnext);
  text(kIcq, u"Cprev", ICQ.Cprev);
  text(kIcq, u"Cftp", ICQ.Cftp);
  text(kIcq, u"Cplaylist", ICQ.Cplaylist);
  text(kIcq, u"CAdd", ICQ.CAdd);
  // The only row whose two names differ: it is read as CAdd and written as Cadd.
  keys_.back().writeName = u"Cadd";
  flag(kIcecast, u"Enabled", Icecast.Enabled);
  text(kIcecast, u"Host", Icecast.Host);
  number(kIcecast, u"Port", Icecast.Port);
  // A stored 0 is read as 1 and 70000 as 65535, so the port is a usable number after loading.
  keys_.back().min = 1;  // the port box's range
  keys_.back().max = 65535;
  text(kIcecast, u"Mount", Icecast.Mount);
  text(kIcecast, u"User", Icecast.User);
  // Shares its key name with the ICQ password; the section keeps the two apart, and IsPasswordKey
  // covers both.
  text(kIcecast, u"Password", Icecast.Password);
  flag(kIcecast, u"Public", Icecast.Public);
  text(kIcecast, u"Bitrate", Icecast.Bitrate);
  flag(kSound, u"Normalize", Sound.Normalize);
  number(kSound, u"TargetLufs", Sound.TargetLufs);
  // The values are negative, so the minimum is the quieter end: -30 is read as -23 and -5 as -14.
  keys_.back().min = -23;  // the choices of "Громкость треков", -23 to -14 LUFS
  keys_.back().max = -14;
  number(kSound, u"Crossfade", Sound.Crossfade);
  keys_.back().min = 0;  // off, or the seconds the box offers
  keys_.back().max = SoundSection::kMaxCrossfadeSeconds;
  number(kSound, u"DeadAirSeconds", Sound.DeadAirSeconds);
  keys_.back().min = 0;
  keys_.back().max = SoundSection::kMaxDeadAirSeconds;
}

// Sets every state in the table, so a missing key puts its state back to the default instead of
// keeping an earlier value. Rows are handled in table order, which decides the result for a state
// that two rows share.
void StationSettings::Load(const IniFile& ini, const SecretStore& secrets) {
  for (const Key& key : keys_) {
    const QStringView section(key.section);
    const QStringView name(key.name);
    switch (key.type) {
      case Type::String: {
        QString value = ini.ReadString(section, name, key.def);
        if (IsPasswordKey(key)) {
          QString plain;
          // A value that cannot be opened (another user's key, a damaged file) is dropped
          // rather than used as a password.
          value = secrets.Unprotect(value, &plain) ? plain : QString();
        }
        key.text->Set(value);
        break;
      }
      case Type::Integer:
        // The default goes through the clamp as well, so a default outside the row's bounds would
        // be changed too.
        key.number->Set(
            std::clamp(ini.ReadInteger(section, name, key.def.toInt()), key.min, key.max));
        break;
      case Type::Boolean:
        // Only the exact text "1" counts as a true default, matching what the flag helper stores.
        key.flag->Set(ini.ReadBool(section, name, key.def == u'1'));
        break;
    }
  }
}

// Writes all rows even if a password cannot be protected, so one failure does not cost the other
// settings. The result is the last such failure; a later success does not clear it, and if both
// passwords fail the Icecast one is returned.
Result StationSettings::Save(IniFile& ini, const SecretStore& secrets) const {
  Result outcome = Result::Ok();
  for (const Key& key : keys_) {
    const QStringView section(key.section);
    const QStringView name(key.writeName);
    switch (key.type) {
      case Type::String:
        if (IsPasswordKey(key)) {
          QString stored;
          // The protected text goes to a separate variable and is written only after success, so
          // the plain password never reaches the file from here.
          const Result r = secrets.Protect(key.text->Get(), &stored);
          if (!r) {
            outcome = r;
            // A password that cannot be protected stays out of the file, and so does one an
            // older file held in clear; a protected value there holds no secret in clear.
            if (!SecretStore::IsProtected(ini.ReadString(section, name, QString()))) {
              ini.WriteString(section, name, QString());
            }
            // Leaves the switch, not the loop: the next key is still saved.
            break;
          }
          ini.WriteString(section, name, stored);
        } else {
          ini.WriteString(section, name, key.text->Get());
        }
        break;
      case Type::Integer:
        ini.WriteInteger(section, name, key.number->Get());
        break;
      case Type::Boolean:
        ini.WriteBool(section, name, key.flag->Get());
        break;
    }
  }
  return outcome;
}

}  // namespace tw
