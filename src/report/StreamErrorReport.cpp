/*
 * Turns one failure into four lines of text and saves that same text twice, first under the day's
 * name in Errors and then as LastError.txt. Each step runs only when the one before it succeeded,
 * so a failed dated file leaves the previous LastError.txt untouched.
 */
#include "report/StreamErrorReport.h"

#include <QDir>
#include <QFileInfo>

#include "platform/text/LineFile.h"
#include "report/ReportText.h"
#include "report/TimeText.h"

namespace tw {

using namespace Qt::StringLiterals;

namespace {

// QDir::mkdir gives no reason; name the likely one from what is on disk.
QString MkdirFailureReason(const QString& folder, const QString& errors) {
  const QFileInfo station(folder);
  if (!station.exists()) {
    return u"the station folder does not exist"_s;
  }
  if (!station.isDir()) {
    return u"the station folder is not a folder"_s;
  }
  // Write has already ruled out a folder here, so whatever exists under this name blocks mkdir.
  if (QFileInfo::exists(errors)) {
    return u"a file of that name is in the way"_s;
  }
  return u"the folder cannot be created"_s;
}

}  // namespace

QStringList StreamErrorReport::Text(const QString& message, const QString& currentFile,
                                    const QDateTime& at) {
  return {u"Error Report"_s, u"Time: "_s + TimeText::DateTime(at),
          u"Error: "_s + ReportText::OneLine(message),
          u"File: "_s + ReportText::OneLine(currentFile)};
}

Result StreamErrorReport::Write(const QString& stationFolder, const QString& message,
                                const QString& currentFile, const QDateTime& at) {
  const QString errors = stationFolder + u"/Errors"_s;
  // The isDir test comes first because QDir::mkdir also returns false for a folder that already
  // exists, which would make every report after the first one fail.
  if (!QFileInfo(errors).isDir() && !QDir(stationFolder).mkdir(u"Errors"_s)) {
    return Result::Fail(errors + u": "_s + MkdirFailureReason(stationFolder, errors));
  }
  const QStringList text = Text(message, currentFile, at);
  // One file per day: a later failure of the same day replaces the earlier report.
  const Result dated =
      LineFile::Write(errors + u'/' + TimeText::ShortDate(at.date()) + u".txt"_s, text);
  if (!dated) {
    return dated;
  }
  return LineFile::Write(stationFolder + u"/LastError.txt"_s, text);
}

}  // namespace tw
