/*
 * These tests pin down how INI text is parsed, read with defaults, edited and saved. Most cases
 * work in memory: Parsed encodes a string to Windows-1251 bytes and parses it, and Text turns the
 * result back into a string for comparison. The later tests go through real files in a temporary
 * folder, writing with one object and loading with a second, so that what is checked comes from
 * the disk. Throughout, an edit may change only the line it concerns, and comments, unknown keys
 * and odd lines survive it.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/ini/IniFile.h"
#include "platform/text/Cp1251.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// Goes through Windows-1251, so test text must stay within that character set.
IniFile Parsed(const QString& text) {
  IniFile ini;
  ini.Parse(Cp1251::Encode(text));
  return ini;
}

// Decodes as Windows-1251, so it suits only content that ToBytes does not have to write as UTF-8.
QString Text(const IniFile& ini) {
  return Cp1251::Decode(ini.ToBytes());
}

TEST(IniFileTest, FindsSectionsAndKeysWithoutCaseFirstMatchWinning) {
  // The unclosed "[broken" line starts no section, so the keys after it still belong to [icq].
  // CADD therefore repeats cadd within one section, and the first value, "plus", wins. Spaces
  // around section and key names are dropped.
  const IniFile ini = Parsed(
      u"Stray=before any section\r\n"
      "[icq]\r\n"
      "cadd=plus\r\n"
      "  Chelp  =?\r\n"
      ";Cstart=commented\r\n"
      "Cstop\r\n"
      "[broken\r\n"
      "Cnext=inside a broken header line's section\r\n"
      "CADD=second in section\r\n"
      "[  Радио  ]\r\n"
      "Ключ=значение\r\n"
      "[ICQ]\r\n"
      "Cprev=second section of the same name\r\n"_s);
  struct Case {
    QString section, key, expected;
  };
  const Case cases[] = {
      {u"ICQ"_s, u"CAdd"_s, u"plus"_s},
      {u"Icq"_s, u"cAdD"_s, u"plus"_s},
      {u"ICQ"_s, u"Chelp"_s, u"?"_s},
      {u"ICQ"_s, u" Chelp "_s, u"?"_s},
      {u"ICQ"_s, u"Cstart"_s, u"default"_s},  // a comment is no key
      {u"ICQ"_s, u"Cstop"_s, u"default"_s},   // a line without "=" is no key
      {u"ICQ"_s, u"Cnext"_s, u"inside a broken header line's section"_s},
      {u"ICQ"_s, u"Cprev"_s, u"default"_s},  // only the first section of a name counts
      {u"ICQ"_s, u"Stray"_s, u"default"_s},
      {u""_s, u"Stray"_s, u"default"_s},
      {u"радио"_s, u"КЛЮЧ"_s, u"значение"_s},
      {u"Missing"_s, u"CAdd"_s, u"default"_s},
  };
  // The default is a word that appears nowhere as a value, so a missing key cannot be mistaken for
  // a found one.
  for (const Case& c : cases) {
    EXPECT_EQ(ini.ReadString(c.section, c.key, u"default"_s), c.expected)
        << c.section.toStdString() << "/" << c.key.toStdString();
  }
  EXPECT_TRUE(ini.HasKey(u"ICQ", u"CADD"));
  EXPECT_FALSE(ini.HasKey(u"ICQ", u"Cstart"));
}

TEST(IniFileTest, StringValueIsTakenUnchangedAndCut) {
  const QString longValue(3000, u'ж');
  const IniFile ini = Parsed(
      u"[Radio]\r\n"
      "Empty=\r\n"
      "Spaced =  Трелинка ; not a comment \r\n"
      "Equals=a=b\r\n"
      "Long="_s +
      longValue + u"\r\nTab=\t\r\n"_s);
  // A key that is present but empty gives an empty string; the default is only for a key that is
  // missing.
  EXPECT_EQ(ini.ReadString(u"Radio", u"Empty", u"default"_s), u""_s);
  // Spaces around the value are kept, and a semicolon after the equals sign belongs to the value.
  // Only the key's own trailing space is ignored.
  EXPECT_EQ(ini.ReadString(u"Radio", u"Spaced", {}), u"  Трелинка ; not a comment "_s);
  // The line is split at its first equals sign, so later ones stay in the value.
  EXPECT_EQ(ini.ReadString(u"Radio", u"Equals", {}), u"a=b"_s);
  EXPECT_EQ(ini.ReadString(u"Radio", u"Long", {}), longValue.left(IniFile::kMaxValueLength));
  EXPECT_EQ(ini.ReadString(u"Radio", u"Tab", {}), u"\t"_s);
}

TEST(IniFileTest, IntegersAndBooleansFallBackToTheDefault) {
  struct Case {
    const char16_t* value;  // nullptr: the key is missing
    int integer;            // read with default -7
    int boolean;            // read with default true, then false: 1 / 0 / -1 = the default
  };
  // Hexadecimal may start with 0x or $, and a sign may come before it. Text with anything left
  // over after the number, a prefix without digits, or a number outside 32 bits counts as no
  // number at all: 2147483647 is read, while 2147483648 gives the default instead of wrapping
  // round.
  const Case cases[] = {
      {u"42", 42, 1},
      {u"0", 0, 0},
      {u"-5", -5, 1},
      {u"+5", 5, 1},
      {u"0x1F", 31, 1},
      {u"0X1f", 31, 1},
      {u"$10", 16, 1},
      {u"-0x10", -16, 1},
      {u"2", 2, 1},
      {u" 12 ", 12, 1},
      {u"abc", -7, -1},
      {u"12abc", -7, -1},
      {u"1 2", -7, -1},
      {u"", -7, -1},
      {u"0x", -7, -1},
      {u"$", -7, -1},
      {u"x10", -7, -1},
      {u"1.5", -7, -1},
      {u"2147483647", 2147483647, 1},
      {u"2147483648", -7, -1},
      {u"-2147483648", int(-2147483647 - 1), 1},
      {u"99999999999999999999", -7, -1},
      {nullptr, -7, -1},
  };
  for (const Case& c : cases) {
    const QString value = c.value ? QString::fromUtf16(c.value) : QString();
    // A null value leaves out the whole key line, while an empty one writes "Key=" with nothing
    // after it. Both must end in the default.
    const IniFile ini = Parsed(c.value ? u"[General]\r\nKey="_s + value : u"[General]"_s);
    EXPECT_EQ(ini.ReadInteger(u"General", u"Key", -7), c.integer) << value.toStdString();
    // Reading with both defaults tells a real value from a fallback. A stored 2 gives true both
    // times and 0 gives false both times, but "abc" gives true here and false on the next line,
    // following the default.
    EXPECT_EQ(ini.ReadBool(u"General", u"Key", true), c.boolean != 0) << value.toStdString();
    EXPECT_EQ(ini.ReadBool(u"General", u"Key", false), c.boolean == 1) << value.toStdString();
  }
}

TEST(IniFileTest, WritesUpdateInPlaceAndAppendWhereTheyBelong) {
  struct Case {
    const char* what;
    // The whole file text before and after the write is compared, so a change to an unrelated line
    // fails the case too.
    QString before;
    QString section, key, value;
    QString after;
  };
  // The blank line between the sections matters: a key added to [Radio] has to land above it, next
  // to the section's other keys.
  const QString base =
      u"; written by the station\r\n"
      "[Radio]\r\n"
      "Port=1620\r\n"
      "Other=kept\r\n"
      "\r\n"
      "[Chat]\r\n"
      "Enable=1\r\n"_s;
  // An update replaces only what follows the equals sign, so "  CAdd = add" becomes "  CAdd
  // =plus". A new key goes after the section's last key, or directly below the header if there is
  // none, even ahead of a comment. A new section is set off by a blank line, except in an empty
  // file. Cutting the value at a line break keeps it from adding sections or keys of its own.
  const Case cases[] = {
      {"update in place", base, u"radio"_s, u"port"_s, u"8000"_s,
       u"; written by the station\r\n[Radio]\r\nPort=8000\r\nOther=kept\r\n\r\n"
       "[Chat]\r\nEnable=1\r\n"_s},
      {"the file's spelling and spacing of the key stay", u"[ICQ]\r\n  CAdd = add\r\n"_s, u"ICQ"_s,
       u"Cadd"_s, u"plus"_s, u"[ICQ]\r\n  CAdd =plus\r\n"_s},
      {"missing key after the last key, before the blank line", base, u"Radio"_s, u"Genre"_s,
       u"radio"_s,
       u"; written by the station\r\n[Radio]\r\nPort=1620\r\nOther=kept\r\nGenre=radio\r\n"
       "\r\n[Chat]\r\nEnable=1\r\n"_s},
      {"missing key in the last section", base, u"Chat"_s, u"SendLastMessage"_s, u"0"_s,
       u"; written by the station\r\n[Radio]\r\nPort=1620\r\nOther=kept\r\n\r\n"
       "[Chat]\r\nEnable=1\r\nSendLastMessage=0\r\n"_s},
      {"missing key in a section without keys", u"[Users]\r\n;note\r\n[Chat]\r\n"_s, u"Users"_s,
       u"MaxUsers"_s, u"0"_s, u"[Users]\r\nMaxUsers=0\r\n;note\r\n[Chat]\r\n"_s},
      {"missing section at the end", base, u"ICQ"_s, u"UIN"_s, u"12345"_s,
       base + u"\r\n[ICQ]\r\nUIN=12345\r\n"_s},
      {"into an empty file", u""_s, u"Radio"_s, u"RadioName"_s, u"Трелинка"_s,
       u"[Radio]\r\nRadioName=Трелинка\r\n"_s},
      {"a comment with the key's name is not updated", u"[Radio]\r\n;Port=1\r\n"_s, u"Radio"_s,
       u"Port"_s, u"2"_s, u"[Radio]\r\nPort=2\r\n;Port=1\r\n"_s},
      {"only the first of two equal keys", u"[R]\r\nK=1\r\nk=2\r\n"_s, u"R"_s, u"K"_s, u"3"_s,
       u"[R]\r\nK=3\r\nk=2\r\n"_s},
      {"a line break ends the value", u"[Radio]\r\n"_s, u"Radio"_s, u"MSGNews"_s,
       u"first\r\n[Radio]\r\nPort=1"_s, u"[Radio]\r\nMSGNews=first\r\n"_s},
      {"an empty value", u"[Radio]\r\nMSGNews=old\r\n"_s, u"Radio"_s, u"MSGNews"_s, u""_s,
       u"[Radio]\r\nMSGNews=\r\n"_s},
  };
  for (const Case& c : cases) {
    IniFile ini = Parsed(c.before);
    ini.WriteString(c.section, c.key, c.value);
    EXPECT_EQ(Text(ini), c.after) << c.what;
    // Read back: the value written, up to its first line break.
    EXPECT_EQ(ini.ReadString(c.section, c.key, u"default"_s), c.value.split(u"\r\n"_s).first())
        << c.what;
  }
}

TEST(IniFileTest, NumbersAndBooleansAreWrittenAsPlainDecimal) {
  IniFile ini;
  ini.WriteInteger(u"Users", u"QueryChangeTrack", -5);
  ini.WriteBool(u"General", u"VBR", true);
  ini.WriteBool(u"General", u"RepeateRadio", false);
  // Sections and keys appear in the order they were first written, not sorted.
  EXPECT_EQ(Text(ini),
            u"[Users]\r\nQueryChangeTrack=-5\r\n\r\n"
            "[General]\r\nVBR=1\r\nRepeateRadio=0\r\n"_s);
}

TEST(IniFileTest, SaveAndLoadRoundTripKeepingKeysOfOthers) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(u"options.ini"_s);
  // Mixed line ends, Windows-1251, a key no one of ours writes.
  test::WriteBytes(path,
                   "[Radio]\nRadioName=\xD2\xF0\xE5\xEB\xE8\xED\xEA\xE0\r"
                   "Skin=Blue\r\n[Chat]\nEnable=0");

  IniFile ini(path);
  ASSERT_TRUE(ini.Load());
  EXPECT_EQ(ini.ReadString(u"Radio", u"RadioName", {}), u"Трелинка"_s);
  EXPECT_FALSE(ini.ReadBool(u"Chat", u"Enable", true));
  // The three writes cover a replaced text, a changed flag and a key the file did not have yet.
  ini.WriteString(u"Radio", u"RadioName", u"Новая станция"_s);
  ini.WriteBool(u"Chat", u"Enable", true);
  ini.WriteString(u"Radio", u"Port", u"1620"_s);
  ASSERT_TRUE(ini.Save().ok());

  // Saving turns the mixed line ends into CR LF and also ends the last line, which had no line
  // end. Port follows Skin, the last key of its section, and no blank line is added before [Chat]
  // because the file had none.
  EXPECT_EQ(test::ReadBytes(path),
            QByteArray("[Radio]\r\nRadioName=\xCD\xEE\xE2\xE0\xFF \xF1\xF2\xE0\xED\xF6\xE8\xFF"
                       "\r\nSkin=Blue\r\nPort=1620\r\n[Chat]\r\nEnable=1\r\n"));
  IniFile again(path);
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(again.ReadString(u"Radio", u"RadioName", {}), u"Новая станция"_s);
  // The key that was only carried along is still found after the save, whatever the case of the
  // names.
  EXPECT_EQ(again.ReadString(u"RADIO", u"skin", {}), u"Blue"_s);
  EXPECT_TRUE(again.ReadBool(u"Chat", u"Enable", false));
}

// A value outside Windows-1251 makes the file UTF-8 behind its mark, read back whole; once no
// value needs it the file is Windows-1251 again.
TEST(IniFileTest, AValueOutsideWindows1251MakesTheFileUtf8WithItsMark) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(u"options.ini"_s);
  IniFile ini(path);
  // The Japanese letters have no place in Windows-1251, so this one value decides the encoding of
  // the whole file, including the Russian name written next.
  ini.WriteString(u"Search", u"Path", u"/tmp/日本の歌"_s);
  ini.WriteString(u"Radio", u"RadioName", u"Трелинка"_s);
  ASSERT_TRUE(ini.Save().ok());
  EXPECT_EQ(
      test::ReadBytes(path),
      "\xEF\xBB\xBF[Search]\r\nPath=/tmp/日本の歌\r\n\r\n[Radio]\r\nRadioName=Трелинка\r\n"_ba);
  IniFile again(path);
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(again.ReadString(u"Search", u"Path", {}), u"/tmp/日本の歌"_s);
  EXPECT_EQ(again.ReadString(u"Radio", u"RadioName", {}), u"Трелинка"_s);

  // This object was loaded from the UTF-8 file, yet the encoding is chosen afresh at each save
  // from the current content. All the letters now fit, so the mark disappears and each Russian
  // letter takes one byte again.
  again.WriteString(u"Search", u"Path", u"/tmp/песни"_s);
  ASSERT_TRUE(again.Save().ok());
  EXPECT_EQ(test::ReadBytes(path),
            QByteArray("[Search]\r\nPath=/tmp/\xEF\xE5\xF1\xED\xE8\r\n\r\n[Radio]\r\n"
                       "RadioName=\xD2\xF0\xE5\xEB\xE8\xED\xEA\xE0\r\n"));
}

TEST(IniFileTest, MissingFileAndFailedSave) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  IniFile missing(dir.filePath(u"options.ini"_s));
  EXPECT_FALSE(missing.Load());
  // After a failed load the object remains usable, and reads give their defaults.
  EXPECT_EQ(missing.ReadString(u"Radio", u"Port", u"1620"_s), u"1620"_s);
  EXPECT_TRUE(missing.ToBytes().isEmpty());

  // A failed load leaves nothing of an earlier content behind.
  IniFile stale(dir.filePath(u"options.ini"_s));
  stale.Parse("[Radio]\r\nPort=1\r\n");
  EXPECT_FALSE(stale.Load());
  EXPECT_FALSE(stale.HasKey(u"Radio", u"Port"));

  // The parent folder does not exist and Save does not create it, so the write has to fail with a
  // message instead of passing silently.
  IniFile unwritable(dir.filePath(u"no-such-folder/options.ini"_s));
  unwritable.WriteString(u"Radio", u"Port", u"1620"_s);
  const Result saved = unwritable.Save();
  EXPECT_FALSE(saved.ok());
  EXPECT_FALSE(saved.error().isEmpty());
}

}  // namespace
}  // namespace tw
