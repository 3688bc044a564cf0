#include "report/EventReport.h"

#include <algorithm>

#include "platform/text/AtomicFile.h"
#include "platform/text/LineFile.h"
#include "report/ReportText.h"
#include "report/TimeText.h"

namespace tw {

using namespace Qt::StringLiterals;

namespace {

QDateTime SystemClock() {
  return QDateTime::currentDateTime();
}

// The entries that listeners cause, so that one of them could repeat without end.
bool CausedByListeners(ReportCategory category) {
  switch (category) {
    case ReportCategory::UserConnected:
    case ReportCategory::UserDisconnected:
    case ReportCategory::ClientError:
    case ReportCategory::IncomingMessage:
    case ReportCategory::ListenersChanged:
    case ReportCategory::TrackRated:
    case ReportCategory::NextTrackRequest:
    case ReportCategory::QualityRequest:
    case ReportCategory::ClientVersion:
    case ReportCategory::AddedToBanList:
    case ReportCategory::PingTimeout:
    case ReportCategory::PollVote:
      return true;
    default:
      return false;
  }
}

}  // namespace

EventReport::EventReport(QObject* parent) : QObject(parent), clock_(SystemClock) {
  for (const ReportCategoryInfo& info : ReportCategories()) {
    switches_[static_cast<std::size_t>(info.category)] =
        std::make_unique<Observable<bool>>(info.onAtStart);
  }
  uptime_.start();
  heldBackTimer_.setSingleShot(true);
  heldBackTimer_.setInterval(int(RepeatFilter::kWindowMs));
  connect(&heldBackTimer_, &QTimer::timeout, this, &EventReport::WriteHeldBack);
}

EventReport::~EventReport() = default;

Observable<bool>& EventReport::Switch(ReportCategory category) {
  return *switches_[static_cast<std::size_t>(category)];
}

const Observable<bool>& EventReport::Switch(ReportCategory category) const {
  return *switches_[static_cast<std::size_t>(category)];
}

void EventReport::Add(ReportCategory category, const QString& text) {
  if (!Switch(category).Get()) {
    return;
  }
  if (!CausedByListeners(category)) {
    Append(ReportText::OneLine(text));
    return;
  }
  AddAlways(text);
}

void EventReport::AddAlways(const QString& text) {
  const QString entry = ReportText::OneLine(text);
  if (!repeats_.Pass(entry, uptime_.elapsed())) {
    if (!heldBackTimer_.isActive()) {
      heldBackTimer_.start();
    }
    return;
  }
  Append(entry);
}

void EventReport::Append(const QString& entry) {
  const QString line = CurTime() + entry;
  lines_.append(line);
  keptChars_ += line.size();
  while (lines_.size() > kKeptLines || (keptChars_ > kKeptChars && lines_.size() > 1)) {
    keptChars_ -= lines_.first().size();
    lines_.removeFirst();
  }
  Journal(line);
  emit LineAdded(line);
}

void EventReport::WriteHeldBack() {
  for (const RepeatFilter::HeldBack& h : repeats_.Due(uptime_.elapsed())) {
    Append(ReportText::Repeated(h.line, h.count));
  }
  if (repeats_.Holding()) {
    heldBackTimer_.start();
  }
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
  keptChars_ = 0;
  repeats_ = RepeatFilter();  // what was held back goes with the lines it followed
  heldBackTimer_.stop();
  if (journal_.IsOpen() && !journal_.Truncate()) {
    journalFailed_ = true;
  }
  journalBytes_ = 0;
  emit Cleared();
}

void EventReport::SetJournal(const QString& path, qint64 maxBytes) {
  journalPath_ = path;
  journalMax_ = std::max<qint64>(maxBytes, 1);
}

QString EventReport::OlderJournal(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  const qsizetype dot = path.lastIndexOf(u'.');
  if (dot <= slash + 1) {
    return path + u".1"_s;
  }
  return path.left(dot) + u".1"_s + path.mid(dot);
}

void EventReport::Journal(const QString& line) {
  if (journalPath_.isEmpty() || journalFailed_) {
    return;
  }
  if (!journal_.IsOpen()) {
    if (!journal_.Open(journalPath_)) {
      journalFailed_ = true;  // the exit saves the kept lines instead, and says why it cannot
      return;
    }
    journalBytes_ = 0;
  }
  const QByteArray bytes = LineFile::Join({line});
  if (journalBytes_ > 0 && journalBytes_ + bytes.size() > journalMax_) {
    if (!journal_.RollTo(OlderJournal(journalPath_))) {
      journalFailed_ = true;
      return;
    }
    journalBytes_ = 0;
  }
  if (!journal_.Append(bytes)) {
    journalFailed_ = true;
    return;
  }
  journalBytes_ += bytes.size();
}

Result EventReport::FinishJournal() {
  if (journalPath_.isEmpty()) {
    return Result::Ok();
  }
  heldBackTimer_.stop();
  for (const RepeatFilter::HeldBack& h : repeats_.All()) {
    Append(ReportText::Repeated(h.line, h.count));
  }
  const bool whole = journal_.IsOpen() && !journalFailed_;
  if (whole && !journal_.StillAtPath()) {
    // Deleted or replaced during the run: what the open file holds is written there again.
    const std::optional<QByteArray> held = journal_.ReadAll();
    journal_.Close();
    return held ? AtomicFile::Write(journalPath_, *held) : SaveTo(journalPath_);
  }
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
