/*
 * Checks the ban list, its file format, its lookup and the editor that changes it. A row is three
 * texts (address, date, reason), and in the file each is closed by "|" and the row ends in CR LF,
 * in Windows-1251. BanListTest works on a bare list in a temporary folder; the editor is tested on
 * top of that list, and the last test follows the file through a station's start and exit.
 * Addresses are compared as text, and only the editor insists on a complete IPv4 address.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "banlist/BanEditor.h"
#include "banlist/BanList.h"
#include "station/Station.h"
#include "support/TestSupport.h"

namespace tw {
namespace {

using namespace Qt::StringLiterals;

class BanListTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  BanList list;
  QString Path(const QString& name) const { return dir.path() + u'/' + name; }

  void SetUp() override {
    // A fixed clock makes the dates of new rows predictable; the editor test later moves it on to
    // tell a renewed date from a kept one.
    list.SetClock([] { return QDateTime(QDate(2026, 12, 21), QTime(10, 0)); });
  }
};

TEST_F(BanListTest, ALineLoadsAsOneRowAndSavesBackTheSameBytes) {
  // "Спам" in Windows-1251.
  const QByteArray line = "10.0.0.7|21.12.2026 10:00|\xD1\xEF\xE0\xEC|\r\n";
  test::WriteBytes(Path(u"in.dat"_s), line);
  list.LoadBanList(Path(u"in.dat"_s));
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Rows()[0], (BanEntry{u"10.0.0.7"_s, u"21.12.2026 10:00"_s, u"Спам"_s}));
  ASSERT_TRUE(list.SaveBanList(Path(u"out.dat"_s)));
  // The date is carried as text and the reason goes through the code page both ways, so the bytes
  // must match exactly.
  EXPECT_EQ(test::ReadBytes(Path(u"out.dat"_s)), line);
}

TEST_F(BanListTest, LoadingAppendsSoTheSameFileTwiceDoublesEveryRow) {
  test::WriteBytes(Path(u"in.dat"_s), "a|d|r|\r\nb|d|r|\r\n");
  list.Append({u"first"_s, {}, {}});
  list.LoadBanList(Path(u"in.dat"_s));
  list.LoadBanList(Path(u"in.dat"_s));
  QStringList addresses;
  for (const BanEntry& e : list.Rows()) {
    addresses << e.Address;
  }
  // One row from before plus two loads of two rows gives five, in file order. Nothing is cleared
  // and duplicates are not merged.
  EXPECT_EQ(addresses, (QStringList{u"first"_s, u"a"_s, u"b"_s, u"a"_s, u"b"_s}));
}

TEST_F(BanListTest, MissingFileChangesNothing) {
  list.Append({u"x"_s, {}, {}});
  list.LoadBanList(Path(u"none.dat"_s));
  EXPECT_EQ(list.Count(), 1);
}

TEST_F(BanListTest, LinesOfOtherShapesGiveEmptyOrShiftedFields) {
  struct Case {
    QString line;
    BanEntry row;
  };
  const Case cases[] = {
      {u"no bars at all"_s, {}},
      {u"1.2.3.4"_s, {}},
      {u"1.2.3.4|"_s, {u"1.2.3.4"_s, {}, {}}},
      {u"1.2.3.4|date"_s, {u"1.2.3.4"_s, {}, {}}},
      {u"1.2.3.4|date|why"_s, {u"1.2.3.4"_s, u"date"_s, {}}},
      {u"a|b|c|d|e|"_s, {u"a"_s, u"b"_s, u"c"_s}},
      {u"||"_s, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BanList::ParseLine(c.line), c.row) << c.line.toStdString();
  }
}

TEST_F(BanListTest, BarsAndLineBreaksInFieldsAreSavedSoEachRowLoadsBackAsOne) {
  list.Append({u"1.1.1.1"_s, u"d"_s, u"two\r\nlines | and\nmore\rend"_s});
  list.Append({u"a|b"_s, u"x"_s, u"y"_s});
  ASSERT_TRUE(list.SaveBanList(Path(u"out.dat"_s)));
  BanList again;
  // A raw bar or line break in a field would split the row on loading, so the file gets "¦" for
  // "|" and one space for a break. CR LF counts as a single break and gives one space, not two.
  // The original characters don't come back.
  again.LoadBanList(Path(u"out.dat"_s));
  ASSERT_EQ(again.Count(), 2);
  EXPECT_EQ(again.Rows()[0], (BanEntry{u"1.1.1.1"_s, u"d"_s, u"two lines ¦ and more end"_s}));
  EXPECT_EQ(again.Rows()[1], (BanEntry{u"a¦b"_s, u"x"_s, u"y"_s}));
}

TEST_F(BanListTest, TheBanTestFindsTheFirstExactTextMatch) {
  list.Append({u"10.0.0.1"_s, u"d1"_s, u"r1"_s});
  list.Append({u"not an address"_s, {}, {}});
  list.Append({u"10.0.0.1"_s, u"d2"_s, u"r2"_s});
  // The address is in the list twice and the earlier row wins, hence "d1". A longer address with
  // the same beginning doesn't match, and the IPv6-mapped form is a different text.
  ASSERT_NE(list.Find(u"10.0.0.1"_s), nullptr);
  EXPECT_EQ(list.Find(u"10.0.0.1"_s)->Date, u"d1"_s);
  EXPECT_EQ(list.Find(u"10.0.0.10"_s), nullptr);
  EXPECT_EQ(list.Find(u"::ffff:10.0.0.1"_s), nullptr);
}

TEST_F(BanListTest, SelectedReportTextIsAddedAsItIs) {
  list.AddSelectedText(u"hello world"_s);
  // Empty text adds no row, so the count stays at 1. Other text is not checked for being an
  // address, and it gets the default reason and a date.
  list.AddSelectedText({});
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Rows()[0].Address, u"hello world"_s);
  EXPECT_EQ(list.Rows()[0].Reason, u"Не указана"_s);
  EXPECT_FALSE(list.Rows()[0].Date.isEmpty());
  EXPECT_EQ(list.Find(u"127.0.0.1"_s), nullptr);
}

TEST_F(BanListTest, EditorAddsEditsAndRefusesAnythingButACompleteAddress) {
  BanEditor editor(list);
  struct Step {
    QString address;
    QString reason;
    int rowsAfter;
  };
  // Add mode: empty, incomplete, out-of-range, zero-led and 0.0.0.0 change nothing; an
  // empty reason reads "Не указана".
  const Step adds[] = {{{}, u"r"_s, 0},
                       {u"0.0.0.0"_s, u"r"_s, 0},
                       {u"1.2"_s, u"r"_s, 0},
                       {u"127.0.0."_s, u"r"_s, 0},
                       {u"01.2.3.4"_s, u"r"_s, 0},
                       {u"256.1.1.1"_s, u"r"_s, 0},
                       {u"1.2.3.4.5"_s, u"r"_s, 0},
                       {u"1.2.3.4"_s, {}, 1},
                       {u"5.6.7.8"_s, u"spam"_s, 2}};
  // rowsAfter is the running total on one list: the seven refused addresses leave it at 0, then
  // the two good ones bring it to 1 and 2. A fresh editor is in add mode, where the row number -1
  // doesn't matter.
  for (const Step& s : adds) {
    editor.Address.Set(s.address);
    editor.Reason.Set(s.reason);
    editor.Apply(-1);
    EXPECT_EQ(list.Count(), s.rowsAfter) << s.address.toStdString();
  }
  EXPECT_EQ(list.Rows()[0].Reason, u"Не указана"_s);
  EXPECT_EQ(list.Rows()[1].Reason, u"spam"_s);

  // Edit mode: the row's fields, "Не указана" shown as an empty reason.
  editor.StartEdit(0);
  EXPECT_EQ(editor.Title.Get(), u"Редактирование"_s);
  EXPECT_EQ(editor.ButtonCaption.Get(), u"Редактировать"_s);
  EXPECT_EQ(editor.Address.Get(), u"1.2.3.4"_s);
  EXPECT_TRUE(editor.Reason.Get().isEmpty());

  const QString oldDate = list.Rows()[0].Date;
  // The new time differs from the fixture's, so the date shows whether Apply renewed it.
  list.SetClock([] { return QDateTime(QDate(2027, 1, 2), QTime(3, 4)); });
  editor.Address.Set(u"9.9.9.9"_s);
  // In edit mode the row number matters: -1 means no row is selected, so the new address is not
  // stored.
  editor.Apply(-1);  // no selection: nothing changes
  EXPECT_EQ(list.Rows()[0].Address, u"1.2.3.4"_s);
  // The empty reason from StartEdit is turned back into "Не указана", so an edit that leaves the
  // field alone keeps the default.
  editor.Apply(0);  // date kept without "Обновить дату"
  EXPECT_EQ(list.Rows()[0], (BanEntry{u"9.9.9.9"_s, oldDate, u"Не указана"_s}));
  editor.UpdateDate.Set(true);
  editor.Reason.Set(u"why"_s);
  editor.Apply(0);
  EXPECT_NE(list.Rows()[0].Date, oldDate);
  EXPECT_EQ(list.Rows()[0].Reason, u"why"_s);
  editor.Address.Set(u"0.0.0.0"_s);
  editor.Apply(0);
  EXPECT_EQ(list.Rows()[0].Address, u"9.9.9.9"_s);
  EXPECT_EQ(list.Count(), 2);  // the editor stays in edit mode: nothing was appended

  editor.StartAdd();
  EXPECT_EQ(editor.Title.Get(), u"Добавление"_s);
  EXPECT_EQ(editor.ButtonCaption.Get(), u"Добавить"_s);
  EXPECT_TRUE(editor.Address.Get().isEmpty());
}

TEST_F(BanListTest, StationLoadsAtStartSavesAtExitAndCountsRows) {
  test::RecordingPrompt prompt;
  StationOptions options;
  options.folder = dir.path();
  options.keyFolder = dir.path() + u"/keys"_s;
  // The file must be there before Start, which reads it. Both stations below use this folder, and
  // each block ends its station before the file is looked at.
  test::WriteBytes(Path(u"Banlist.dat"_s), "1.1.1.1|d|r|\r\n2.2.2.2|d|r|\r\n");
  {
    Station station(options, prompt);
    station.Start();
    EXPECT_EQ(station.Bans().Count(), 2);
    EXPECT_EQ(station.Stats().BannedAddressCount, 2);
    station.Bans().Remove(0);
    // The count in Stats follows a removal at once, without a save.
    EXPECT_EQ(station.Stats().BannedAddressCount, 1);
    station.Close();
    station.Destroy();
  }
  EXPECT_EQ(test::ReadBytes(Path(u"Banlist.dat"_s)), QByteArray("2.2.2.2|d|r|\r\n"));
  {
    // An empty list is saved too.
    QFile::remove(Path(u"Banlist.dat"_s));
    // The file has just been deleted, so this station starts without one and its exit has to
    // create it.
    Station station(options, prompt);
    station.Start();
    station.Close();
    station.Destroy();
  }
  EXPECT_TRUE(QFile::exists(Path(u"Banlist.dat"_s)));
  EXPECT_TRUE(test::ReadBytes(Path(u"Banlist.dat"_s)).isEmpty());
  // Neither the missing file nor the saves may ask or tell the operator anything.
  EXPECT_TRUE(prompt.calls.empty());
}

}  // namespace
}  // namespace tw
