#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "live/LiveSettings.h"
#include "platform/ini/IniFile.h"
#include "platform/system/SecretStore.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// [Live] as an operator may have written it by hand: the plain passwords are read, and the
// file gets them back protected; rows past a smaller count keep no password at all.
TEST(LiveSettings, PlainPasswordsGoBackProtectedAndDroppedRowsKeepNone) {
  QTemporaryDir dir;
  const SecretStore secrets(dir.path() + u"/keys"_s);
  const QString path = dir.path() + u"/options.ini"_s;
  test::WriteBytes(path,
                   "[live]\r\nenabled=1\r\nMount=/show\r\nTakeAir=0\r\nPresenters=3\r\n"
                   "Presenter1=anna\r\nPassword1=secret\r\nPresenter2=\r\nPassword2=x\r\n"
                   "Presenter3=boris\r\nPassword3=other\r\nRecordWhat=LIVE\r\n");
  IniFile ini(path);
  ASSERT_TRUE(ini.Load());
  LiveSettings s;
  s.Load(ini, secrets);
  EXPECT_TRUE(s.Enabled.Get());
  EXPECT_EQ(s.Mount.Get(), u"/show"_s);
  EXPECT_FALSE(s.TakeAir.Get());
  EXPECT_EQ(s.RecordWhat.Get(), u"live"_s);
  const std::vector<LivePresenter> read = {{u"anna"_s, u"secret"_s}, {u"boris"_s, u"other"_s}};
  EXPECT_EQ(s.Presenters.Get(), read);  // a row without a name is none

  s.Presenters.Set({{u"anna"_s, u"secret"_s}});
  ASSERT_TRUE(s.Save(ini, secrets));
  ASSERT_TRUE(ini.Save());
  const QByteArray file = test::ReadBytes(path);
  EXPECT_FALSE(file.contains("secret")) << file.toStdString();
  EXPECT_FALSE(file.contains("other")) << file.toStdString();
  EXPECT_TRUE(file.contains("Password1=tw1:")) << file.toStdString();
  EXPECT_TRUE(file.contains("Presenters=1\r\n"));

  IniFile again(path);
  ASSERT_TRUE(again.Load());
  LiveSettings back;
  back.Load(again, secrets);
  EXPECT_EQ(back.Presenters.Get(), (std::vector<LivePresenter>{{u"anna"_s, u"secret"_s}}));
}

}  // namespace
}  // namespace tw
