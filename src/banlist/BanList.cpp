/*
 * Keeps the ban rows in memory and converts them to and from lines of text. Loading parses each
 * line into a row and appends it, saving formats each row with its separators made harmless, and
 * Find compares addresses as plain text. Each method that alters the rows emits Changed
 * afterwards.
 */
#include "banlist/BanList.h"

#include <QFile>
#include <QLocale>

#include "platform/text/LineFile.h"
#include "platform/text/TakeField.h"

namespace tw {

using namespace Qt::StringLiterals;

namespace {

QString SafeField(QString field) {
  // Handled before the single characters, so that a CR LF becomes one blank and not two.
  field.replace(u"\r\n"_s, u" "_s);
  for (QChar& c : field) {
    if (c == u'|') {
      c = QChar(0x00A6);  // "¦", which Windows-1251 has (0xA6)
    } else if (c == u'\r' || c == u'\n' || c == QChar(0x2028) || c == QChar(0x2029)) {
      c = u' ';
    }
  }
  return field;
}

}  // namespace

BanList::BanList(QObject* parent) : QObject(parent) {}

void BanList::Append(BanEntry entry) {
  rows_.push_back(std::move(entry));
  emit Changed();
}

void BanList::Replace(int row, BanEntry entry) {
  if (row < 0 || row >= Count()) {
    return;
  }
  rows_[row] = std::move(entry);
  emit Changed();
}

void BanList::Remove(int row) {
  if (row < 0 || row >= Count()) {
    return;
  }
  rows_.erase(rows_.begin() + row);
  emit Changed();
}

void BanList::Clear() {
  rows_.clear();
  emit Changed();
}

void BanList::LoadBanList(const QString& path) {
  if (!QFile::exists(path)) {
    return;
  }
  const std::optional<QStringList> lines = LineFile::Read(path);
  // An unreadable file leaves the rows as they were and emits nothing.
  if (!lines) {
    return;
  }
  for (const QString& line : *lines) {
    // Added directly and not through Append, so a whole file causes one Changed.
    rows_.push_back(ParseLine(line));
  }
  emit Changed();
}

Result BanList::SaveBanList(const QString& path) const {
  QStringList lines;
  lines.reserve(Count());
  for (const BanEntry& entry : rows_) {
    lines.append(FormatLine(entry));
  }
  const Result written = LineFile::Write(path, lines);
  if (!written) {
    return Result::Fail(u"Unable to write to "_s + path);
  }
  return written;
}

const BanEntry* BanList::Find(const QString& address) const {
  for (const BanEntry& entry : rows_) {
    if (entry.Address == address) {
      // Points into rows_, so it holds only until the rows next change.
      return &entry;
    }
  }
  return nullptr;
}

void BanList::AddSelectedText(const QString& selected) {
  if (selected.isEmpty()) {
    return;
  }
  Append({selected, Now(), NoReason()});
}

BanEntry BanList::ParseLine(QString line) {
  BanEntry entry;
  // Each call takes the next field off the front of line, so the order of these calls is the
  // file's order of fields. The parameter is a copy, and the caller's line stays whole.
  entry.Address = TakeField(line);
  entry.Date = TakeField(line);
  entry.Reason = TakeField(line);
  return entry;
}

QString BanList::FormatLine(const BanEntry& entry) {
  return SafeField(entry.Address) + u'|' + SafeField(entry.Date) + u'|' + SafeField(entry.Reason) +
         u'|';
}

QString BanList::NoReason() {
  return u"Не указана"_s;
}

QString BanList::Now() const {
  // The system's short date and a time of hours, minutes and seconds.
  const QDateTime now = clock_ ? clock_() : QDateTime::currentDateTime();
  // The date part follows the system's locale, so rows written under different settings may look
  // different.
  return QLocale::system().toString(now.date(), QLocale::ShortFormat) + u' ' +
         now.time().toString(u"HH:mm:ss"_s);
}

}  // namespace tw
