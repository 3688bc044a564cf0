#include "platform/ini/IniFile.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/text/AtomicFile.h"
#include "platform/text/LineFile.h"
#include "platform/text/RegularFile.h"
#include "platform/text/TextToInt.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

bool IsBlank(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f';
}

// Blanks only: a non-breaking space (0xA0 in Windows-1251) is part of a name, as it is on
// Windows, and a name never loses a character the operator cannot see the reason for.
QStringView TrimBlanks(QStringView text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && IsBlank(text[begin])) {
    ++begin;
  }
  while (end > begin && IsBlank(text[end - 1])) {
    --end;
  }
  return text.sliced(begin, end - begin);
}

bool SameName(QStringView a, QStringView b) {
  return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// A value may hold no line break: written as it stands, a break would end the line early and
// could plant a key of its own in the file. What follows the first break is dropped, which is
// also all that a reader of the written file would ever see of it.
QStringView FirstLine(QStringView value) {
  for (qsizetype i = 0; i < value.size(); ++i) {
    if (value[i] == u'\r' || value[i] == u'\n') {
      return value.first(i);
    }
  }
  return value;
}

}  // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

bool IniFile::Load() {
  lines_.clear();
  sections_.clear();
  // Only a regular file: a FIFO named like the settings would hang the start.
  const std::optional<QByteArray> bytes = RegularFile::Read(path_);
  if (!bytes) {
    return false;
  }
  Parse(*bytes);
  return true;
}

Result IniFile::Save() const {
  if (path_.isEmpty()) {
    return Result::Fail(u"No file name for the settings"_s);
  }
  return AtomicFile::Write(path_, ToBytes());
}

void IniFile::Parse(QByteArrayView bytes) {
  const QStringList texts = LineFile::SplitList(bytes);
  lines_.clear();
  sections_.clear();
  lines_.reserve(texts.size());
  for (const QString& text : texts) {
    lines_.append(ParseLine(text));
    if (lines_.back().isSection) {
      sections_.append(lines_.size() - 1);
    }
  }
}

QByteArray IniFile::ToBytes() const {
  QStringList texts;
  texts.reserve(lines_.size());
  for (const Line& line : lines_) {
    texts.append(line.text);
  }
  return LineFile::JoinList(texts);
}

IniFile::Line IniFile::ParseLine(const QString& text) {
  Line line;
  line.text = text;
  const QStringView body = TrimBlanks(text);
  if (body.isEmpty() || body.front() == u';') {
    return line;  // blank line or comment
  }
  if (body.front() == u'[') {
    const qsizetype close = body.lastIndexOf(u']');
    if (close > 0) {
      line.isSection = true;
      line.section = TrimBlanks(body.sliced(1, close - 1)).toString();
    }
    // "[" without "]" is neither a section nor a key: kept, never matched.
    return line;
  }
  const qsizetype eq = body.indexOf(u'=');
  if (eq < 0) {
    return line;
  }
  const QStringView key = TrimBlanks(body.first(eq));
  if (!key.isEmpty()) {
    line.isKey = true;
    line.key = key.toString();
  }
  return line;
}

qsizetype IniFile::FindSection(QStringView section) const {
  const QStringView name = TrimBlanks(section);
  for (qsizetype n = 0; n < sections_.size(); ++n) {
    if (SameName(lines_[sections_[n]].section, name)) {
      return n;
    }
  }
  return -1;
}

qsizetype IniFile::SectionEnd(qsizetype ordinal) const {
  return ordinal + 1 < sections_.size() ? sections_[ordinal + 1] : lines_.size();
}

qsizetype IniFile::FindKey(QStringView section, QStringView key) const {
  const qsizetype ordinal = FindSection(section);
  if (ordinal < 0) {
    return -1;
  }
  const QStringView name = TrimBlanks(key);
  const qsizetype end = SectionEnd(ordinal);
  for (qsizetype i = sections_[ordinal] + 1; i < end; ++i) {
    if (lines_[i].isKey && SameName(lines_[i].key, name)) {
      return i;
    }
  }
  return -1;
}

void IniFile::InsertLine(qsizetype at, const QString& text) {
  lines_.insert(at, ParseLine(text));
  for (qsizetype& header : sections_) {
    if (header >= at) {
      ++header;
    }
  }
  if (lines_[at].isSection) {
    sections_.insert(std::lower_bound(sections_.begin(), sections_.end(), at), at);
  }
}

bool IniFile::HasKey(QStringView section, QStringView key) const {
  return FindKey(section, key) >= 0;
}

QString IniFile::ReadString(QStringView section, QStringView key, const QString& def) const {
  const qsizetype i = FindKey(section, key);
  if (i < 0) {
    return def;
  }
  const QString& text = lines_[i].text;
  const qsizetype eq = text.indexOf(u'=');
  return QStringView(text).sliced(eq + 1).left(kMaxValueLength).toString();
}

int IniFile::ReadInteger(QStringView section, QStringView key, int def) const {
  // A missing key reads as "", which is no integer either.
  int value = 0;
  return ParseInteger(ReadString(section, key, QString()), &value) ? value : def;
}

bool IniFile::ReadBool(QStringView section, QStringView key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteString(QStringView section, QStringView key, const QString& value) {
  const QStringView written = FirstLine(value);
  const qsizetype ordinal = FindSection(section);
  if (ordinal < 0) {
    // A new section goes at the end, set off from what is there by one blank line.
    if (!lines_.isEmpty() && !TrimBlanks(lines_.back().text).isEmpty()) {
      InsertLine(lines_.size(), QString());
    }
    InsertLine(lines_.size(), u'[' + TrimBlanks(section) + u']');
    InsertLine(lines_.size(), TrimBlanks(key) + u'=' + written);
    return;
  }
  const QStringView name = TrimBlanks(key);
  const qsizetype header = sections_[ordinal];
  const qsizetype end = SectionEnd(ordinal);
  qsizetype insertAt = header + 1;  // after the last key line of the section
  for (qsizetype i = header + 1; i < end; ++i) {
    if (!lines_[i].isKey) {
      continue;
    }
    if (SameName(lines_[i].key, name)) {
      // In place: the line keeps its own spelling of the key and whatever stands before "=".
      const QString& old = lines_[i].text;
      lines_[i] = ParseLine(QStringView(old).first(old.indexOf(u'=') + 1) + written);
      return;
    }
    insertAt = i + 1;
  }
  InsertLine(insertAt, name + u'=' + written);
}

void IniFile::WriteInteger(QStringView section, QStringView key, int value) {
  WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(QStringView section, QStringView key, bool value) {
  WriteString(section, key, value ? u"1"_s : u"0"_s);
}

bool IniFile::ParseInteger(QStringView text, int* value) {
  const QStringView body = TrimBlanks(text);
  qsizetype i = 0;
  const qsizetype n = body.size();
  bool negative = false;
  if (i < n && (body[i] == u'+' || body[i] == u'-')) {
    negative = body[i] == u'-';
    ++i;
  }
  int base = 10;
  if (i < n && body[i] == u'$') {
    base = 16;
    ++i;
  } else if (i + 1 < n && body[i] == u'0' && (body[i + 1] == u'x' || body[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  if (i == n) {
    return false;  // no digits at all
  }
  const int64_t limit = negative ? -int64_t(INT_MIN) : int64_t(INT_MAX);
  int64_t result = 0;
  for (; i < n; ++i) {
    const int d = HexDigitValue(body[i]);
    if (d < 0 || d >= base) {
      return false;
    }
    result = result * base + d;
    if (result > limit) {
      return false;
    }
  }
  *value = int(negative ? -result : result);
  return true;
}

}  // namespace tw
