/*
 * Turns entries into single prefixed lines and hands each to the kept list, the journal file and
 * the LineAdded signal. SetJournal only names the file; the first line opens it. Once an open,
 * append or truncate fails, a flag stops further journal writes, and FinishJournal writes the kept
 * lines over the file instead.
 */
#include "report/EventReport.h"

#include "platform/text/LineFile.h"
#include "report/ReportText.h"
#include "report/TimeText.h"

namespace tw {

using namespace Qt::StringLiterals;

namespace {

QDateTime SystemClock() {
  return QDateTime::currentDateTime();
}

}  // namespace

EventReport::EventReport(QObject* parent) : QObject(parent), clock_(SystemClock) {
  // The table has a row for every category, so no slot stays null for Switch to dereference.
  for (const ReportCategoryInfo& info : ReportCategories()) {
    switches_[static_cast<std::size_t>(info.category)] =
        std::make_unique<Observable<bool>>(info.onAtStart);
  }
}

EventReport::~EventReport() = default;

Observable<bool>& EventReport::Switch(ReportCategory category) {
  return *switches_[static_cast<std::size_t>(category)];
}

const Observable<bool>& EventReport::Switch(ReportCategory category) const {
  return *switches_[static_cast<std::size_t>(category)];
}

void EventReport::Add(ReportCategory category, const QString& text) {
  if (Switch(category).Get()) {
    AddAlways(text);
  }
}

void EventReport::AddAlways(const QString& text) {
  const QString line = CurTime() + ReportText::OneLine(text);
  lines_.append(line);
  // One removal is enough, as the list grows by one line a call.
  if (lines_.size() > kKeptLines) {
    lines_.removeFirst();
  }
  Journal(line);
  emit LineAdded(line);
}

QString EventReport::CurTime() const {
  if (!AddDate.Get()) {
    return QString();
  }
  const int format = Format.Get();
  qint64 second = -1;
  if (systemClock_) {
    second = QDateTime::currentMSecsSinceEpoch() / 1000;
    // The format is part of the key, so a change within the same second shows at once. A clock set
    // from outside skips the cache, as it need not follow system time.
    if (second == prefixSecond_ && format == prefixFormat_) {
      return prefix_;
    }
  }
  const QDateTime now = clock_();
  QString stamp;
  switch (format) {
    case kTimeOnly:
      stamp = TimeText::LongTime(now.time());
      break;
    case kDateOnly:
      stamp = TimeText::ShortDate(now.date());
      break;
    default:  // kDateAndTime, and any index the box cannot hold
      stamp = TimeText::DateTime(now);
      break;
  }
  QString prefix = u'[' + stamp + u"] "_s;
  if (systemClock_) {
    prefixSecond_ = second;
    prefixFormat_ = format;
    prefix_ = prefix;
  }
  return prefix;
}

void EventReport::Clear() {
  lines_.clear();
  if (journal_.IsOpen() && !journal_.Truncate()) {
    // The file may still hold the cleared lines, so the exit has to rewrite it.
    journalFailed_ = true;
  }
  emit Cleared();
}

void EventReport::SetJournal(const QString& path) {
  journalPath_ = path;
}

void EventReport::Journal(const QString& line) {
  if (journalPath_.isEmpty() || journalFailed_) {
    return;
  }
  if (!journal_.IsOpen() && !journal_.Open(journalPath_)) {
    journalFailed_ = true;  // the exit saves the kept lines instead, and says why it cannot
    return;
  }
  if (!journal_.Append(LineFile::Join({line}))) {
    journalFailed_ = true;
  }
}

Result EventReport::FinishJournal() {
  if (journalPath_.isEmpty()) {
    return Result::Ok();
  }
  // Taken before Close, which ends the open state.
  const bool whole = journal_.IsOpen() && !journalFailed_;
  const Result closed = journal_.Close();
  if (whole && closed) {
    return closed;
  }
  return SaveTo(journalPath_);
}

Result EventReport::SaveTo(const QString& path) const {
  return LineFile::Write(path, lines_);
}

void EventReport::SetClock(Clock clock) {
  systemClock_ = !clock;
  // Forgets the cached prefix, so the next line is stamped from the clock now set.
  prefixSecond_ = -1;
  clock_ = clock ? std::move(clock) : Clock(SystemClock);
}

}  // namespace tw
