#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QTemporaryDir>
#include <QtEndian>

namespace tw {
namespace {

using namespace Qt::StringLiterals;

// The width and height of a PNG file, from its header.
QSize PngSize(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return {};
  }
  const QByteArray head = file.read(24);
  if (head.size() < 24 || !head.startsWith("\x89PNG\r\n\x1a\n")) {
    return {};
  }
  return {int(qFromBigEndian<quint32>(head.constData() + 16)),
          int(qFromBigEndian<quint32>(head.constData() + 20))};
}

struct ToolRun {
  int code = -1;
  QString output;
};

ToolRun RunTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  if (!process.waitForFinished(120000)) {
    process.kill();
    process.waitForFinished();
    return {};
  }
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAll())};
}

// The help and the version answer where there is no display at all (a terminal over ssh).
TEST(DesktopIntegrationTest, HelpAndVersionNeedNoDisplay) {
  const struct {
    const char16_t* option;
    const char16_t* says;
  } cases[] = {{u"--help", u"--home"}, {u"--version", u"0.7"}, {u"-h", u"--home"}};
  for (const auto& c : cases) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s}) {
      environment.remove(name);
    }
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(TW_BINARY_DIR) + u"/tonwell-station"_s,
                  {QString::fromUtf16(c.option)});
    ASSERT_TRUE(process.waitForFinished(30000));
    const QString output = QString::fromUtf8(process.readAll());
    EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QString::fromUtf16(c.says))) << output.toStdString();
  }
}

// The installation a packager makes: every file in its XDG place, and the menu entry and the
// AppStream description valid for the desktop's own checkers.
TEST(DesktopIntegrationTest, InstallPutsEachFileInItsPlaceAndTheCheckersAcceptThem) {
  QTemporaryDir prefix;
  const ToolRun install = RunTool(
      u"cmake"_s, {u"--install"_s, QStringLiteral(TW_BINARY_DIR), u"--prefix"_s, prefix.path()});
  ASSERT_EQ(install.code, 0) << install.output.toStdString();

  const QString share = prefix.path() + u"/share"_s;
  // The entry is found by the app id the window gives the desktop (a Wayland compositor
  // matches the two), and the AppStream data names the same entry.
  const QString appId = QStringLiteral(TW_APP_ID);
  const QString desktop = share + u"/applications/"_s + appId + u".desktop"_s;
  const QString metainfo = share + u"/metainfo/"_s + appId + u".metainfo.xml"_s;
  EXPECT_TRUE(QFile::exists(prefix.path() + u"/bin/tonwell-station"_s));
  EXPECT_TRUE(QFile::exists(share + u"/icons/hicolor/scalable/apps/tonwell-station.svg"_s));
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    EXPECT_EQ(PngSize(share + u"/icons/hicolor/%1x%1/apps/tonwell-station.png"_s.arg(size)),
              QSize(size, size))
        << size;
  }

  QFile entry(desktop);
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(entry.readAll());
  for (const QString& line :
       {u"\nName=Ostrel Tonwell Station\n"_s, u"\nGenericName[ru]=Интернет-радиостанция\n"_s,
        u"\nCategories=AudioVideo;Audio;\n"_s, u"\nIcon=tonwell-station\n"_s,
        u"\nStartupWMClass=tonwell-station\n"_s}) {  // the X11 class, for XWayland too
    EXPECT_TRUE(text.contains(line)) << line.toStdString();
  }
  QFile description(metainfo);
  ASSERT_TRUE(description.open(QIODevice::ReadOnly));
  const QString xml = QString::fromUtf8(description.readAll());
  EXPECT_TRUE(xml.contains(u"<id>"_s + appId + u"</id>"_s));
  EXPECT_TRUE(
      xml.contains(u"<launchable type=\"desktop-id\">"_s + appId + u".desktop</launchable>"_s));
  const ToolRun entryCheck = RunTool(u"desktop-file-validate"_s, {desktop});
  EXPECT_EQ(entryCheck.code, 0) << entryCheck.output.toStdString();
  EXPECT_FALSE(entryCheck.output.contains(u"error"_s)) << entryCheck.output.toStdString();
  const ToolRun metainfoCheck =
      RunTool(u"appstreamcli"_s, {u"validate"_s, u"--no-net"_s, metainfo});
  EXPECT_EQ(metainfoCheck.code, 0) << metainfoCheck.output.toStdString();
}

}  // namespace
}  // namespace tw
