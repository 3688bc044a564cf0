/*
 * Finds the installed applications that can open a file and builds the command line for each.
 * ForFile works out the file's MIME types, reads the .desktop files of the application folders
 * through ParseEntry and hands each matching Exec line to CommandFor. That splits the line into
 * words before it puts the path in, so blanks or quotes in a path never split an argument. Launch
 * takes one of the results as it stands; nothing is kept between calls.
 */
#include "platform/system/DesktopApplications.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>

#include "platform/system/LocalPath.h"

namespace tw {
namespace {

using namespace Qt::StringLiterals;

// A larger file is skipped before it is read, which bounds the memory one entry can take.
constexpr qint64 kMaxEntryBytes = 64 * 1024;

// The Exec line's words: blanks separate them, double quotes group them, a backslash inside
// quotes escapes the next character.
QStringList Words(const QString& exec) {
  QStringList words;
  QString word;
  bool quoted = false;
  // Remembers an opening quote, so "" still makes a word although it adds no characters.
  bool any = false;
  for (qsizetype i = 0; i < exec.size(); ++i) {
    const QChar c = exec[i];
    if (quoted) {
      if (c == u'\\' && i + 1 < exec.size()) {
        // Inside quotes "a\"b" gives a"b; a backslash that ends the text has nothing to escape and
        // is kept.
        word += exec[++i];
      } else if (c == u'"') {
        quoted = false;
      } else {
        word += c;
      }
    } else if (c == u'"') {
      quoted = true;
      any = true;
    } else if (c.isSpace()) {
      if (any || !word.isEmpty()) {
        words.append(word);
      }
      word.clear();
      any = false;
    } else {
      word += c;
    }
  }
  // The last word has no blank after it; an unclosed quote also ends here.
  if (any || !word.isEmpty()) {
    words.append(word);
  }
  return words;
}

}  // namespace

DesktopEntry DesktopApplications::ParseEntry(const QByteArray& text) {
  DesktopEntry entry;
  bool inGroup = false;
  bool application = false;
  bool hidden = false;
  const QStringList lines = QString::fromUtf8(text).split(u'\n');
  for (const QString& raw : lines) {
    const QString line = raw.trimmed();
    if (line.startsWith(u'[')) {
      // Later groups, such as desktop actions, can carry their own Name and Exec, which would
      // otherwise overwrite the main ones.
      inGroup = line == u"[Desktop Entry]"_s;
      continue;
    }
    const qsizetype eq = line.indexOf(u'=');
    if (!inGroup || eq <= 0) {
      continue;
    }
    const QString key = line.left(eq).trimmed();
    const QString value = line.mid(eq + 1).trimmed();
    if (key == u"Name"_s) {
      entry.name = value;
    } else if (key == u"Exec"_s) {
      entry.exec = value;
    } else if (key == u"MimeType"_s) {
      entry.mimeTypes = value.split(u';', Qt::SkipEmptyParts);
    } else if (key == u"Type"_s) {
      application = value == u"Application"_s;
    } else if ((key == u"NoDisplay"_s || key == u"Hidden"_s) && value == u"true"_s) {
      hidden = true;
    }
  }
  entry.shown = application && !hidden && !entry.exec.isEmpty() && !entry.name.isEmpty();
  return entry;
}

DesktopApplication DesktopApplications::CommandFor(const QString& exec, const QString& path) {
  DesktopApplication app;
  QStringList arguments;
  bool placed = false;
  for (const QString& word : Words(exec)) {
    if (word == u"%f"_s || word == u"%F"_s) {
      arguments.append(path);
      placed = true;
      continue;
    }
    if (word == u"%u"_s || word == u"%U"_s) {
      arguments.append(LocalPath::FileUrl(path).toString(QUrl::FullyEncoded));
      placed = true;
      continue;
    }
    // Other field codes stand for nothing here; "%%" is a percent sign.
    QString out;
    // For example, --zoom=%i50%% becomes --zoom=50%: the pair %i goes and %% leaves one sign. A
    // lone % at the end of a word stays.
    for (qsizetype i = 0; i < word.size(); ++i) {
      if (word[i] == u'%' && i + 1 < word.size()) {
        if (word[++i] == u'%') {
          out += u'%';
        }
        continue;
      }
      out += word[i];
    }
    // A word made only of dropped codes must not reach the program as an empty argument.
    if (!out.isEmpty()) {
      arguments.append(out);
    }
  }
  if (arguments.isEmpty()) {
    return app;
  }
  // An Exec line without a file code still gets the file, as its last argument: "viewer -n" runs
  // viewer with -n and the path.
  if (!placed) {
    arguments.append(path);
  }
  app.program = arguments.takeFirst();
  app.arguments = arguments;
  return app;
}

QList<DesktopApplication> DesktopApplications::ForFile(const QString& path) {
  const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
  QSet<QString> wanted{type.name()};
  for (const QString& parent : type.allAncestors()) {
    // Nearly every type descends from this one, so keeping it would offer applications that
    // declare it for almost any file. It still counts when it is the file's own type.
    if (parent != u"application/octet-stream"_s) {
      wanted.insert(parent);
    }
  }
  QList<DesktopApplication> out;
  QSet<QString> seenIds;
  for (const QString& folder :
       QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
    const QStringList files = QDir(folder).entryList({u"*.desktop"_s}, QDir::Files);
    for (const QString& file : files) {
      if (seenIds.contains(file)) {
        continue;  // the user's entry of that id stands in for the system's
      }
      // Marked before the entry is read, so a user's hidden or unreadable entry also keeps the
      // system's entry of that name out.
      seenIds.insert(file);
      QFile in(folder + u'/' + file);
      if (!in.open(QIODevice::ReadOnly) || in.size() > kMaxEntryBytes) {
        continue;
      }
      const DesktopEntry entry = ParseEntry(in.readAll());
      const bool opens = std::any_of(entry.mimeTypes.cbegin(), entry.mimeTypes.cend(),
                                     [&wanted](const QString& m) { return wanted.contains(m); });
      if (!entry.shown || !opens) {
        continue;
      }
      DesktopApplication app = CommandFor(entry.exec, path);
      if (!app.program.isEmpty()) {
        app.name = entry.name;
        out.append(app);
      }
    }
  }
  std::sort(out.begin(), out.end(), [](const DesktopApplication& a, const DesktopApplication& b) {
    return QString::localeAwareCompare(a.name, b.name) < 0;
  });
  return out;
}

Result DesktopApplications::Launch(const DesktopApplication& application) {
  if (!QProcess::startDetached(application.program, application.arguments)) {
    return Result::Fail(u"Не удалось запустить "_s + application.program);
  }
  return Result::Ok();
}

}  // namespace tw
