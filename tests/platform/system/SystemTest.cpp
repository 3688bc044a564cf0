/*
 * Tests the parts that tie the program to its machine: station number, IPv4 lookup, choice of the
 * station's folder, sealed passwords and termination signals. Folder and key tests work inside a
 * temporary directory, while the identity, address and signal tests use the real host and process.
 * Environment variables, the current directory and signal handlers are shared by the whole
 * process, so tests that change them must put them back or check that they were put back.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "platform/system/LocalAddress.h"
#include "platform/system/SecretStore.h"
#include "platform/system/SignalWatcher.h"
#include "platform/system/StationFolder.h"
#include "platform/system/StationIdentity.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// Returns the permission bits along with set-id and sticky bits. A path that stat cannot read
// gives 0, so a missing file fails the comparison with 0600 or 0700.
unsigned Mode(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  // The old state is read in the initialiser list, before the body overwrites the variable.
  ScopedEnv(const char* name, const QByteArray& value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    qputenv(name, value);
  }
  ~ScopedEnv() {
    if (had_) {
      qputenv(name_, old_);
    } else {
      qunsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; a string literal does.
  const char* name_;
  // Tells an unset variable from one set to an empty value: qgetenv gives an empty array for both,
  // but the destructor must treat them differently.
  bool had_;
  QByteArray old_;
};

TEST(StationIdentityTest, ShortStableNumberPerMachine) {
  // One to nine digits with no leading zero, so 1 to 999999999.
  const QRegularExpression shape(u"^[1-9][0-9]{0,8}$"_s);
  QSet<QString> seen;
  // The empty id and "0" must still give a number from 1 up, and the two long ids that differ only
  // in their last digit must not share one.
  const QByteArray ids[] = {"",
                            "0",
                            "4c4c4544003710528033b4c04f4d4e31",
                            "4c4c4544003710528033b4c04f4d4e32",
                            "5f3b2a1c0d9e8f7a6b5c4d3e2f1a0b9c",
                            "radio-host"};
  for (const QByteArray& id : ids) {
    const QString value = StationIdentity::FromMachineId(id);
    EXPECT_TRUE(shape.match(value).hasMatch()) << value.toStdString();
    EXPECT_EQ(StationIdentity::FromMachineId(id), value);
    seen.insert(value);
  }
  // A set drops duplicates, so the sizes agree only if the six ids gave six different numbers.
  EXPECT_EQ(seen.size(), qsizetype(std::size(ids)));
  // The line break that ends the file is no part of the id.
  EXPECT_EQ(StationIdentity::FromMachineId("radio-host\n"),
            StationIdentity::FromMachineId("radio-host"));

  // The id of the machine running the test is unknown, so only the shape and the repeatability of
  // its number can be checked.
  const QString mine = StationIdentity::StationId();
  EXPECT_TRUE(shape.match(mine).hasMatch()) << mine.toStdString();
  EXPECT_EQ(StationIdentity::StationId(), mine);
}

TEST(LocalAddressTest, LastIpv4AddressOrEmpty) {
  // localhost may stand for ::1 as well; the answer must be the IPv4 one. An empty answer would
  // not parse and would stop the test at the assertion.
  const QString local = LocalAddress::Resolve(u"localhost"_s);
  QHostAddress parsed;
  ASSERT_TRUE(parsed.setAddress(local)) << local.toStdString();
  EXPECT_EQ(parsed.protocol(), QHostAddress::IPv4Protocol);
  EXPECT_TRUE(parsed.isLoopback());

  EXPECT_EQ(LocalAddress::Resolve(u"127.0.0.7"_s), u"127.0.0.7"_s);
  // The top-level name "invalid" is reserved never to resolve, so this does not depend on the
  // network.
  EXPECT_EQ(LocalAddress::Resolve(u"no-such-host.invalid"_s), QString());
  EXPECT_EQ(LocalAddress::Resolve(QString()), QString());

  // The machine's own name may or may not resolve here; the answer is an address or nothing.
  const QString own = LocalAddress::LocalIPAddress();
  EXPECT_TRUE(own.isEmpty() || QHostAddress(own).protocol() == QHostAddress::IPv4Protocol)
      << own.toStdString();
}

TEST(StationFolderTest, ChoosesHomeThenExecutableFolderThenDataHome) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString root = dir.path();
  // Points the data home into the temporary directory, so the fallback cases create nothing in the
  // real user's folders. Declared after dir, it is restored before dir is removed.
  ScopedEnv dataHome("XDG_DATA_HOME", QFile::encodeName(root + u"/data"_s));
  QString folder;

  // --home: made absolute, created with its parents, no trailing slash.
  const QString home = root + u"/stations/first/"_s;
  ASSERT_TRUE(StationFolder::Resolve(home, root, &folder).ok());
  EXPECT_EQ(folder, root + u"/stations/first"_s);
  EXPECT_TRUE(QFileInfo(folder).isDir());

  // The current directory belongs to the whole process. It is put back before the result is
  // asserted, because a failed assertion leaves the function at once and later tests would start
  // in a removed folder.
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(root));
  const Result relative = StationFolder::Resolve(u"rel"_s, QString(), &folder);
  QDir::setCurrent(previous);
  ASSERT_TRUE(relative.ok());
  EXPECT_EQ(folder, root + u"/rel"_s);

  // A writable executable folder is a portable station.
  ASSERT_TRUE(StationFolder::Resolve(QString(), root + u"/"_s, &folder).ok());
  EXPECT_EQ(folder, root);

  // No usable executable folder: the user's data folder, created.
  ASSERT_TRUE(StationFolder::Resolve(QString(), root + u"/no-such-bin"_s, &folder).ok());
  EXPECT_EQ(folder, root + u"/data/tonwell-station"_s);
  EXPECT_TRUE(QFileInfo(folder).isDir());

  // An installed program's folder is never the station's, writable or not (root may write
  // to prefix/bin).
  ASSERT_TRUE(QDir(root).mkpath(u"prefix/bin"_s));
  // The folder exists by now, so the fallback to the data home is not the missing-folder case
  // above.
  ASSERT_TRUE(StationFolder::Resolve(QString(), root + u"/prefix/bin"_s, &folder).ok());
  EXPECT_EQ(folder, root + u"/data/tonwell-station"_s);
}

TEST(StationFolderTest, HomeThatCannotBeCreatedFails) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A plain file where a folder is needed stops its creation even for root, whom permission bits
  // would not stop.
  const QString file = dir.filePath(u"plain-file"_s);
  test::WriteBytes(file, "x");

  const QString homes[] = {file + u"/station"_s, file};  // under a file; a file itself
  for (const QString& home : homes) {
    // A marker value: a failed Resolve must leave the caller's string alone.
    QString folder = u"untouched"_s;
    // The executable folder passed here is a usable one. The call must fail all the same, so a bad
    // home is reported and not quietly replaced by the next choice.
    const Result result = StationFolder::Resolve(home, dir.path(), &folder);
    EXPECT_FALSE(result.ok()) << home.toStdString();
    EXPECT_TRUE(result.error().contains(home)) << result.error().toStdString();
    EXPECT_EQ(folder, u"untouched"_s);
  }
}

TEST(SecretStoreTest, ProtectsAndOpensWithAPrivateKeyFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Neither config nor the folder below it exists yet; the size and mode checks after the loop
  // show that Protect made them.
  const QString keyFolder = dir.filePath(u"config/tonwell-station"_s);
  const SecretStore store(keyFolder);

  const QString passwords[] = {u"secret"_s, u"пароль с пробелом"_s, QString(300, u'x')};
  for (const QString& password : passwords) {
    QString sealed;
    ASSERT_TRUE(store.Protect(password, &sealed).ok());
    EXPECT_TRUE(SecretStore::IsProtected(sealed));
    EXPECT_FALSE(sealed.contains(password));
    QString opened;
    ASSERT_TRUE(store.Unprotect(sealed, &opened).ok());
    EXPECT_EQ(opened, password);
  }
  const QString keyFile = keyFolder + u"/secret.key"_s;
  EXPECT_EQ(QFileInfo(keyFile).size(), 32);
  // Only the owner may read or write the key, and only the owner may enter its folder.
  EXPECT_EQ(Mode(keyFile), 0600u);
  EXPECT_EQ(Mode(keyFolder), 0700u);

  // A second store over the same folder uses the same key; the nonce makes each form new.
  QString first, second, opened;
  ASSERT_TRUE(store.Protect(u"same"_s, &first).ok());
  ASSERT_TRUE(SecretStore(keyFolder).Protect(u"same"_s, &second).ok());
  EXPECT_NE(first, second);
  ASSERT_TRUE(SecretStore(keyFolder).Unprotect(first, &opened).ok());
  EXPECT_EQ(opened, u"same"_s);

  // Starts non-empty, so the check proves that Protect writes the empty result and does not merely
  // leave the string alone. An empty password gets no sealed form.
  QString empty = u"not cleared"_s;
  ASSERT_TRUE(store.Protect(QString(), &empty).ok());
  EXPECT_EQ(empty, QString());
}

TEST(SecretStoreTest, PlainValuesPassAndDamagedValuesFail) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const SecretStore store(dir.filePath(u"keys"_s));

  // Values without the "tw1:" prefix count as plain and come back unchanged. "tw2:x" shows that a
  // similar prefix is not enough.
  for (const QString& plain : {QString(), u"old plain password"_s, u"tw2:x"_s}) {
    QString opened = u"before"_s;
    ASSERT_TRUE(store.Unprotect(plain, &opened).ok());
    EXPECT_EQ(opened, plain);
  }
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"keys/secret.key"_s)));  // made on first Protect

  QString sealed;
  ASSERT_TRUE(store.Protect(u"secret"_s, &sealed).ok());
  // One bit of the box flipped (in the bytes: a base64 digit can carry padding bits only).
  QByteArray box = QByteArray::fromBase64(sealed.sliced(4).toLatin1());
  // The box is what follows the four characters of "tw1:". Changing its last byte keeps length and
  // base64 valid, so only a check of the content can reject it.
  box[box.size() - 1] = char(box[box.size() - 1] ^ 0x01);
  const QString flipped = u"tw1:"_s + QString::fromLatin1(box.toBase64());
  // After the flipped bit come an empty box, text that is not base64, a box of three bytes and one
  // with its last eight base64 digits cut off.
  const QString damaged[] = {flipped, u"tw1:"_s, u"tw1:!!!not base64"_s, u"tw1:AAAA"_s,
                             sealed.left(sealed.size() - 8)};
  for (const QString& value : damaged) {
    QString opened = u"before"_s;
    const Result result = store.Unprotect(value, &opened);
    EXPECT_FALSE(result.ok()) << value.toStdString();
    EXPECT_FALSE(result.error().isEmpty());
    EXPECT_EQ(opened, u"before"_s);
  }

  // Another user's key (another folder) cannot open it, and says so.
  QString opened;
  const Result foreign = SecretStore(dir.filePath(u"other"_s)).Unprotect(sealed, &opened);
  EXPECT_FALSE(foreign.ok());
  EXPECT_FALSE(foreign.error().isEmpty());
}

TEST(SignalWatcherTest, TerminationSignalsArriveOnTheEventLoop) {
  // Both results are declared outside the watcher's block, since they are read after it is gone.
  std::vector<int> received;
  int reloads = 0;
  struct sigaction before[2]{};
  // With a null new action sigaction only reads the handler in force. This must come before the
  // watcher is built, or its own handlers would be recorded as the earlier ones.
  ASSERT_EQ(::sigaction(SIGTERM, nullptr, &before[0]), 0);
  ASSERT_EQ(::sigaction(SIGHUP, nullptr, &before[1]), 0);
  {
    SignalWatcher watcher;
    QObject::connect(&watcher, &SignalWatcher::TerminationRequested,
                     [&received](int signalNumber) { received.push_back(signalNumber); });
    QObject::connect(&watcher, &SignalWatcher::ReloadRequested, [&reloads] { ++reloads; });
    // By default each of these three signals ends the process, so the watcher must exist before
    // the first raise.
    ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_EQ(::raise(SIGHUP), 0);  // a reload, never an end
    ASSERT_EQ(::raise(SIGINT), 0);
    // The slots run once the event loop turns, so the test has to wait for them, here up to five
    // seconds.
    EXPECT_TRUE(test::WaitUntil([&] { return received.size() == 2 && reloads == 1; }, 5000));
  }
  EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGINT}));
  EXPECT_EQ(reloads, 1);

  // Gone with the watcher: the earlier handlers are back.
  const int watched[2] = {SIGTERM, SIGHUP};
  for (int i = 0; i < 2; ++i) {
    struct sigaction current {};
    ASSERT_EQ(::sigaction(watched[i], nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, before[i].sa_handler) << watched[i];
  }
}

}  // namespace
}  // namespace tw
