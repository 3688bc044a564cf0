#include "platform/system/Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

#include "platform/text/AtomicFile.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// The entry's Name is the value name the operator knows from other systems.
constexpr char16_t kEntryName[] = u"Sonvale Station";

QString ConfigHome() {
  const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (!configured.isEmpty() && QDir::isAbsolutePath(configured)) {
    return configured;
  }
  return QDir::homePath() + u"/.config"_s;
}

// An argument of the Exec key: quoted when it holds a reserved character, with the quote, the
// backquote, the dollar and the backslash escaped inside the quotes; then every backslash
// doubled again, as the key is a string value; and % doubled, as field codes start with it.
QString ExecArgument(const QString& argument) {
  static const QString kReserved = u" \t\n\"'\\><~|&;$*?#()`="_s;
  bool quote = argument.isEmpty();
  for (const QChar c : argument) {
    quote = quote || kReserved.contains(c);
  }
  QString out;
  if (quote) {
    out += u'"';
    for (const QChar c : argument) {
      if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
        out += u'\\';
      }
      out += c;
    }
    out += u'"';
  } else {
    out = argument;
  }
  out.replace(u"\\"_s, u"\\\\"_s);
  out.replace(u"%"_s, u"%%"_s);
  return out;
}

}  // namespace

QString Autostart::EntryPath() {
  return ConfigHome() + u"/autostart/tonwell-station.desktop"_s;
}

QString Autostart::ExecLine(const QStringList& command) {
  QStringList parts;
  for (const QString& argument : command) {
    parts.append(ExecArgument(argument));
  }
  return parts.join(u' ');
}

Result Autostart::Write(const QStringList& command) {
  const QString path = EntryPath();
  const QString folder = QFileInfo(path).absolutePath();
  std::error_code error;
  std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), error);
  if (error) {
    return Result::Fail(QString::fromLocal8Bit(error.message()));
  }
  const QString entry =
      u"[Desktop Entry]\n"
      u"Type=Application\n"
      u"Name=%1\n"
      u"Exec=%2\n"
      u"Icon=tonwell-station\n"
      u"Terminal=false\n"
      u"X-GNOME-Autostart-enabled=true\n"_s.arg(QString::fromUtf16(kEntryName), ExecLine(command));
  return AtomicFile::Write(path, entry.toUtf8());
}

void Autostart::Remove() {
  QFile::remove(EntryPath());
}

}  // namespace tw
