#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <filesystem>

#include "platform/system/FileFinder.h"
#include "support/QtPrinters.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// Each name the walk reports reads on its own: UTF-8 where its bytes are, else Windows-1251,
// including a name that ends in the first byte of a UTF-8 character and one that follows it.
TEST(FileFinderNamesTest, EachNameReadsAsUtf8OrAsWindows1251ByItself) {
  QTemporaryDir dir;
  const QByteArray root = QFile::encodeName(dir.path());
  const struct {
    const char* bytes;
    const char16_t* shown;
  } names[] = {
      {"ab\xD0", u"abР"},  // UTF-8 up to its last byte, D0, a lead byte
      {"ok", u"ok"},
      {"Дождь", u"Дождь"},
      {"\xCF\xE5", u"Пе"},
  };
  QStringList expected;
  for (const auto& n : names) {
    const int fd = ::open(QByteArray(root + '/' + n.bytes).constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    expected.append(QString::fromUtf16(n.shown));
  }
  QStringList walked;
  ASSERT_TRUE(FileFinder::Walk(
      dir.path(), false, [](const QString&) { return true; },
      [&walked](const QString&, const QString& name) {
        walked.append(name);
        return true;
      }));
  walked.sort();
  expected.sort();
  EXPECT_EQ(walked, expected);
  std::error_code ignored;
  std::filesystem::remove_all(root.toStdString(), ignored);  // Qt cannot name them to remove them
}

}  // namespace
}  // namespace tw
