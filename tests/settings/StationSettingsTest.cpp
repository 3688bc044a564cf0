/*
 * Takes the station's settings through options.ini in both directions and checks the one-line
 * genre file. StationSettings::Load fills the fields from an IniFile, and Save puts them back into
 * one; reading from and writing to disk are separate calls on the IniFile, so a test that looks at
 * the bytes must save twice. Both directions also take a SecretStore, which the passwords pass
 * through. The tests cover the order and defaults of the keys, odd values in an existing file, and
 * what becomes of a password when it can or cannot be protected.
 */
#include <gtest/gtest.h>

#include <QDir>

#include <QSet>
#include <QTemporaryDir>

#include "platform/ini/IniFile.h"
#include "platform/system/SecretStore.h"
#include "platform/text/Cp1251.h"
#include "settings/GenreFile.h"
#include "settings/StationSettings.h"
#include "support/TestSupport.h"

namespace tw {
namespace {

class StationSettingsTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  // Must stay declared after dir: members are built in order of declaration, and this one needs
  // the folder's path. The keys lie inside the temporary folder, so each test starts without any.
  SecretStore secrets{dir.path() + QStringLiteral("/keys")};

  QString Path(const QString& name) const { return dir.path() + u'/' + name; }

  // An operator's file as another station version might leave it: mixed case, odd values.
  void WriteBytesCp1251() {
    // ReadsValuesOfTheOperatorsFile expects a result for these values, so the two change together.
    // CheckConnection=1 contradicts Title=0 here: both keys store one switch, and the test shows
    // which of them wins.
    const QString text = QStringLiteral(
        "[radio]\r\nradioname=Волна\r\nBitrate=64\r\nShare=999\r\n"
        "[Users]\r\nQueryChangeTrack=0x1F\r\nQueryQuality=lots\r\n"
        "[General]\r\nRepeateRadio=2\r\n[Chat]\r\nEnable=0\r\n"
        "[Connection]\r\nCheckConnection=1\r\n"
        "[Content]\r\nTitle=0\r\nBitrate=1\r\n"
        "[icq]\r\ncadd=plus\r\nPassword=secret\r\n"
        "[SOUND]\r\nnormalize=1\r\nTargetLufs=-30\r\n");
    test::WriteBytes(Path(QStringLiteral("options.ini")), Cp1251::Encode(text));
  }
};

// The whole table as the operator's file holds it after a fresh run: section, key as
// written, default. A slip in any key name or default shows here.
TEST_F(StationSettingsTest, EveryKeyInOrderWithItsDefault) {
  struct Expected {
    const char16_t* section;
    const char16_t* key;
    const char16_t* value;
  };
  // Row i is compared with Keys()[i], so a new key needs its row at the same position. Sections
  // are not contiguous: Radio, for one, comes back after General.
  const Expected expected[] = {
      {u"Radio", u"Port", u"1620"},
      {u"Radio", u"Bitrate", u"128"},
      {u"Radio", u"Genre", u"radio"},
      {u"Radio", u"RadioName", u"Трелинка"},
      {u"Radio", u"RadioDisc", u"Прослушивание рингтонов группы"},
      {u"Radio", u"RadioLink", u"http://link.example/"},
      {u"Radio", u"MyNick", u"DJ User"},
      {u"Radio", u"RadioVersion", u"1.0"},
      {u"Radio", u"MSGNews", u""},
      {u"Radio", u"Share", u"0"},
      {u"Radio", u"Lossless", u"0"},
      {u"Users", u"MaxUsers", u"0"},
      {u"Users", u"QueryChangeTrack", u"5"},
      {u"Users", u"QueryQuality", u"50"},
      {u"General", u"VBR", u"0"},
      {u"General", u"SendInfoFTP", u"1"},
      {u"General", u"SavePLonExit", u"1"},
      {u"General", u"UpdateID3Tags", u"1"},
      {u"General", u"RepeateRadio", u"0"},
      {u"General", u"SendCountUsers", u"1"},
      {u"General", u"SendFTPInterval", u"1"},
      {u"General", u"SendInfoRadio", u"1"},
      {u"General", u"LoadPLOnStart", u"0"},
      {u"General", u"AutoBitrate", u"0"},
      {u"General", u"UseHTMLTags", u"1"},
      {u"Radio", u"LocalMode", u"0"},
      {u"Connection", u"CheckConnectionAdress", u"0"},
      {u"Connection", u"CheckConnection", u"1"},  // the "Название" switch, on by [Content]
      {u"Connection", u"CheckConnectionMethod1", u"0"},
      {u"Connection", u"CheckConnectionMethod2", u"0"},
      {u"Connection", u"FTPDefault", u"1"},
      {u"Connection", u"FTPUser", u"0"},
      {u"Connection", u"FTPOld", u"0"},
      {u"Chat", u"Enable", u"1"},
      {u"Chat", u"SendLastMessage", u"1"},
      {u"Content", u"Title", u"1"},
      {u"Content", u"Time", u"0"},
      {u"Content", u"Bitrate", u"0"},
      {u"Content", u"ClearOnLoad", u"0"},
      {u"Radio", u"NoEmptyMessages", u"1"},
      {u"Radio", u"PlayOnStart", u"1"},
      {u"Radio", u"DisconnectUser", u"0"},
      {u"General", u"ARWindows", u"0"},
      {u"General", u"ARPlayOnStart", u"0"},
      {u"General", u"ARHideToTray", u"1"},
      {u"Search", u"Path", u"<home>"},  // the home folder here
      {u"Search", u"SearchText", u"*.mp3"},
      {u"Search", u"ClearList", u"1"},
      {u"Search", u"NoDupes", u"1"},
      {u"Search", u"Recursive", u"1"},
      {u"Search", u"DontReadID3", u"0"},
      {u"Playlist", u"Column0Width", u"250"},
      {u"Playlist", u"Column1Width", u"380"},
      {u"Playlist", u"Column2Width", u"30"},
      {u"Playlist", u"Column3Width", u"60"},
      {u"Playlist", u"Column4Width", u"60"},
      {u"Radio", u"RunOnCrash", u"0"},
      {u"ICQ", u"UIN", u""},
      {u"ICQ", u"Password", u""},
      {u"ICQ", u"AdminUIN", u""},
      {u"ICQ", u"Chelp", u"help"},
      {u"ICQ", u"Cstart", u"start"},
      {u"ICQ", u"Cstop", u"stop"},
      {u"ICQ", u"Cnext", u"next"},
      {u"ICQ", u"Cprev", u"prev"},
      {u"ICQ", u"Cftp", u"ftp"},
      {u"ICQ", u"Cplaylist", u"playlist"},
      {u"ICQ", u"Cadd", u"add"},
      {u"Icecast", u"Enabled", u"0"},
      {u"Icecast", u"Host", u"127.0.0.1"},
      {u"Icecast", u"Port", u"8000"},
      {u"Icecast", u"Mount", u"/tonwell.mp3"},
      {u"Icecast", u"User", u"source"},
      {u"Icecast", u"Password", u""},
      {u"Icecast", u"Public", u"0"},
      {u"Icecast", u"Bitrate", u"128"},
      {u"Sound", u"Normalize", u"0"},
      {u"Sound", u"TargetLufs", u"-16"},
      {u"Sound", u"Crossfade", u"0"},
      {u"Sound", u"DeadAirSeconds", u"10"},
  };
  // The address passed in is what the RadioLink row expects as its default.
  StationSettings settings(QStringLiteral("http://link.example/"));
  // Has to stop the test on a mismatch, since the loop below indexes Keys() by the length of the
  // expected table.
  ASSERT_EQ(settings.Keys().size(), std::size(expected));

  // Nothing is loaded into this one, so Load finds no key at all and the fields end up with their
  // defaults.
  IniFile empty(Path(QStringLiteral("none.ini")));
  settings.Load(empty, secrets);
  IniFile out(Path(QStringLiteral("options.ini")));
  ASSERT_TRUE(settings.Save(out, secrets));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const StationSettings::Key& key = settings.Keys()[i];
    EXPECT_EQ(QString::fromUtf16(key.section), QString::fromUtf16(expected[i].section)) << i;
    EXPECT_EQ(QString::fromUtf16(key.writeName), QString::fromUtf16(expected[i].key)) << i;
    const QString value = QString::fromUtf16(expected[i].value);
    // Reads from the IniFile in memory, before anything is saved to disk. The fallback text
    // matches no row, so a key that Save left out fails here. The search path is filled in at run
    // time because the home folder differs between machines.
    EXPECT_EQ(out.ReadString(expected[i].section, expected[i].key, QStringLiteral("<none>")),
              value == u"<home>" ? QDir::homePath() : value)
        << QString::fromUtf16(expected[i].key).toStdString();
  }
}

// Two kinds of bad value are treated differently. One that is not a number falls back to the
// default, so QueryQuality becomes 50; a number out of range moves to the nearest end, so Share
// goes from 999 to 100 and TargetLufs from -30 to -23. Section and key names match whatever their
// case.
TEST_F(StationSettingsTest, ReadsValuesOfTheOperatorsFile) {
  WriteBytesCp1251();
  IniFile ini(Path(QStringLiteral("options.ini")));
  ASSERT_TRUE(ini.Load());
  StationSettings settings;
  settings.Load(ini, secrets);
  EXPECT_EQ(settings.Radio.RadioName.Get(), QStringLiteral("Волна"));
  // Hexadecimal is accepted: 0x1F is 16 + 15 = 31.
  EXPECT_EQ(settings.Users.QueryChangeTrack.Get(), 31);              // "0x1F"
  EXPECT_EQ(settings.Users.QueryQuality.Get(), 50);                  // a word: the default
  EXPECT_FALSE(settings.Chat.Enable.Get());                          // "0"
  EXPECT_TRUE(settings.General.RepeateRadio.Get());                  // "2" is true
  EXPECT_EQ(settings.ICQ.CAdd.Get(), QStringLiteral("plus"));        // written as "cadd"
  EXPECT_EQ(settings.ICQ.Password.Get(), QStringLiteral("secret"));  // plain in the file
  // [Content] Title decides the switch both keys store.
  EXPECT_FALSE(settings.Content.Title.Get());
  // The two Bitrate keys are two settings.
  EXPECT_EQ(settings.Radio.Bitrate.Get(), QStringLiteral("64"));
  EXPECT_TRUE(settings.Content.Bitrate.Get());
  // Held at the slider's range, and saved as the slider shows it.
  EXPECT_EQ(settings.Radio.Share.Get(), 100);
  EXPECT_TRUE(settings.Sound.Normalize.Get());
  EXPECT_EQ(settings.Sound.TargetLufs.Get(), -23);  // the quietest target offered
  // Saves into the same IniFile, which still holds 999 for Share, so the 100 read back shows that
  // the corrected value replaced it.
  ASSERT_TRUE(settings.Save(ini, secrets));
  EXPECT_EQ(ini.ReadInteger(u"Radio", u"Share", 0), 100);
}

// Both passwords the station keeps (the ICQ account's and the Icecast source's) are stored
// the same way.
TEST_F(StationSettingsTest, PasswordsAreWrittenProtectedAndReadBack) {
  struct Case {
    const char16_t* section;
    // Returns a reference to the field itself, so one row can set the password in one
    // StationSettings and read it from another.
    Observable<QString>& (*field)(StationSettings&);
  } cases[] = {
      {u"ICQ", [](StationSettings& s) -> Observable<QString>& { return s.ICQ.Password; }},
      {u"Icecast", [](StationSettings& s) -> Observable<QString>& { return s.Icecast.Password; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.section).toStdString());
    StationSettings settings;
    c.field(settings).Set(QStringLiteral("пароль"));
    IniFile out(Path(QStringLiteral("options.ini")));
    ASSERT_TRUE(settings.Save(out, secrets));
    ASSERT_TRUE(out.Save());
    const QByteArray bytes = test::ReadBytes(Path(QStringLiteral("options.ini")));
    // Looks for the password in both encodings, because its bytes in UTF-8 and in Windows-1251
    // differ and a search for one would miss the other.
    EXPECT_FALSE(bytes.contains(QStringLiteral("пароль").toUtf8()));
    EXPECT_FALSE(bytes.contains(Cp1251::Encode(u"пароль")));
    const QString stored = out.ReadString(c.section, u"Password", {});
    EXPECT_TRUE(SecretStore::IsProtected(stored)) << stored.toStdString();

    // A new IniFile and new settings, so the password can only come from the disk. The same
    // SecretStore is used, as it holds the keys the text was protected with.
    IniFile in(Path(QStringLiteral("options.ini")));
    ASSERT_TRUE(in.Load());
    StationSettings again;
    again.Load(in, secrets);
    EXPECT_EQ(c.field(again).Get(), QStringLiteral("пароль"));
  }
}

TEST_F(StationSettingsTest, APasswordThatCannotBeProtectedIsLeftOutOfTheFile) {
  // The key folder cannot be made: a file stands where its parent folder would be.
  test::WriteBytes(Path(QStringLiteral("blocked")), "x");
  const SecretStore noKeys(Path(QStringLiteral("blocked/keys")));
  IniFile out(Path(QStringLiteral("options.ini")));
  // Parse fills the IniFile from memory. The old value has to be there first: the test shows that
  // a failed Save also removes what the file held before, not just that it adds nothing.
  out.Parse("[ICQ]\r\nPassword=old-secret\r\n");  // an older file held it in clear
  StationSettings settings;
  settings.ICQ.Password.Set(QStringLiteral("secret"));
  EXPECT_FALSE(settings.Save(out, noKeys).ok());
  // Written to disk in spite of the failure above, to see what the file would then hold.
  ASSERT_TRUE(out.Save());
  const QByteArray bytes = test::ReadBytes(Path(QStringLiteral("options.ini")));
  // The new password is also the tail of the old one, so this single search finds either of them.
  EXPECT_FALSE(bytes.contains("secret")) << bytes.toStdString();
}

// A missing file gives no value, which is distinct from a file whose first line is empty. Later
// lines are ignored: the second line here does not become the genre.
TEST_F(StationSettingsTest, GenreFileFirstLineOnly) {
  const QString path = Path(QStringLiteral("genre.txt"));
  EXPECT_FALSE(GenreFile::Read(path).has_value());
  test::WriteBytes(path, QByteArray("\r\nrock\r\n"));
  EXPECT_EQ(GenreFile::Read(path), QString());  // an empty first line is an empty genre
  ASSERT_TRUE(GenreFile::Write(path, QStringLiteral("Джаз")));
  // Compares raw bytes, one per letter in Windows-1251 and then CR LF. Reading back alone would
  // not notice an encoding mistake that Write and Read share.
  EXPECT_EQ(test::ReadBytes(path), QByteArray("\xC4\xE6\xE0\xE7\r\n"));
  EXPECT_EQ(GenreFile::Read(path), QStringLiteral("Джаз"));
}

}  // namespace
}  // namespace tw
