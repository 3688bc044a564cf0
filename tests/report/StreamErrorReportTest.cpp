/*
 * Checks the report left behind when the stream fails. Text builds its four lines, and Write
 * stores them under the station folder twice: in Errors, in a file named after the day, and in
 * LastError.txt. The time of the failure is passed in, so a change of day can be tested without a
 * clock.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "platform/text/Cp1251.h"
#include "report/StreamErrorReport.h"
#include "support/TestSupport.h"

namespace tw {
namespace {

using namespace Qt::StringLiterals;

// Builds the file's bytes without calling StreamErrorReport::Text, so a slip there cannot hide.
// The message goes in as it is, so pass one without line breaks.
QByteArray Expected(const QString& time, const QString& message, const QString& file) {
  const QString text =
      u"Error Report\r\nTime: "_s + time + u"\r\nError: "_s + message + u"\r\nFile: "_s + file;
  return Cp1251::Encode(text) + "\r\n";
}

TEST(StreamErrorReportTest, TextIsFourLines) {
  // Single-digit parts show the padding, and the break inside the message must become a blank or
  // the report would have five lines.
  const QDateTime at(QDate(2026, 3, 7), QTime(9, 5, 1));
  EXPECT_EQ(StreamErrorReport::Text(u"Сбой\r\nпотока"_s, u"/m/a.mp3"_s, at),
            (QStringList{u"Error Report"_s, u"Time: 07.03.2026 09:05:01"_s, u"Error: Сбой потока"_s,
                         u"File: /m/a.mp3"_s}));
}

TEST(StreamErrorReportTest, SecondFailureOfADayReplacesTheFirst) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString folder = dir.path();
  const QDate day(2026, 12, 20);

  // This message is longer than the second one, so overwriting without cutting the file would
  // leave a tail behind.
  ASSERT_TRUE(StreamErrorReport::Write(folder, u"Первая ошибка с длинным текстом"_s,
                                       u"/m/один.mp3"_s, QDateTime(day, QTime(8, 0, 0)))
                  .ok());
  ASSERT_TRUE(StreamErrorReport::Write(folder, u"Вторая"_s, u"/m/два.mp3"_s,
                                       QDateTime(day, QTime(23, 59, 59)))
                  .ok());

  const QDir errors(folder + u"/Errors"_s);
  // Hidden and system entries are listed too, so a temporary file left beside the report would
  // fail the test.
  EXPECT_EQ(errors.entryList(QDir::Files | QDir::Hidden | QDir::System),
            QStringList{u"20.12.2026.txt"_s});
  const QByteArray second = Expected(u"20.12.2026 23:59:59"_s, u"Вторая"_s, u"/m/два.mp3"_s);
  EXPECT_EQ(test::ReadBytes(errors.filePath(u"20.12.2026.txt"_s)), second);
  EXPECT_EQ(test::ReadBytes(folder + u"/LastError.txt"_s), second);

  // The next day gets a file of its own; LastError.txt always holds the latest.
  ASSERT_TRUE(StreamErrorReport::Write(folder, u"Третья"_s, u"/m/три.mp3"_s,
                                       QDateTime(day.addDays(1), QTime(0, 0, 1)))
                  .ok());
  EXPECT_EQ(errors.entryList(QDir::Files, QDir::Name),
            (QStringList{u"20.12.2026.txt"_s, u"21.12.2026.txt"_s}));
  // The new day leaves the report of the day before untouched.
  EXPECT_EQ(test::ReadBytes(errors.filePath(u"20.12.2026.txt"_s)), second);
  EXPECT_EQ(test::ReadBytes(folder + u"/LastError.txt"_s),
            Expected(u"21.12.2026 00:00:01"_s, u"Третья"_s, u"/m/три.mp3"_s));
}

TEST(StreamErrorReportTest, FolderThatCannotHoldErrorsFails) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QDateTime at(QDate(2026, 12, 20), QTime(11, 51, 56));

  // The station folder lies under a plain file, so nothing can be created in it.
  test::WriteBytes(dir.filePath(u"plain"_s), "x");
  const QString underFile = dir.filePath(u"plain/station"_s);
  const Result failed = StreamErrorReport::Write(underFile, u"e"_s, u"f"_s, at);
  EXPECT_FALSE(failed.ok());
  EXPECT_TRUE(failed.error().contains(underFile)) << failed.error().toStdString();

  // A plain file named Errors stands where the folder should be.
  test::WriteBytes(dir.filePath(u"Errors"_s), "x");
  const Result blocked = StreamErrorReport::Write(dir.path(), u"e"_s, u"f"_s, at);
  EXPECT_FALSE(blocked.ok());
  EXPECT_TRUE(blocked.error().contains(u"Errors"_s)) << blocked.error().toStdString();
  // A failed write must not leave a LastError.txt without its dated file.
  EXPECT_FALSE(QFile::exists(dir.filePath(u"LastError.txt"_s)));
}

}  // namespace
}  // namespace tw
