#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include "platform/Result.h"

namespace tw {

// An INI file with the semantics of the Windows profile functions, in Windows-1251 (or, when a
// value needs a character Windows-1251 lacks, UTF-8 behind its byte-order mark, as the list
// files are written; both are read):
// - a line "[name]" opens a section; "key=value" lines follow; section and key names are
//   matched without regard to letter case (the first match wins, as on Windows);
// - a value is the text after the first "=" up to the end of the line, taken unchanged, of
//   which at most kMaxValueLength characters are read;
// - integers are decimal or "0x" hexadecimal; a word where a number is expected gives the
//   default; a boolean is an integer, non-zero meaning true;
// - a write updates the key's line in place, appends a missing key at the end of its section
//   and a missing section at the end of the file; lines of others (keys, comments) are kept;
//   a written value ends at its first line break (a break would plant lines of its own);
// - lines before the first section, comments (";") and lines without "=" are kept as they
//   are and never match a key.
// The file is read by Load and written as a whole, atomically, by Save.
class IniFile {
 public:
  static constexpr int kMaxValueLength = 2047;

  explicit IniFile(QString path = {});

  // Reads the file; a missing or unreadable file leaves the content empty and returns false.
  bool Load();
  Result Save() const;

  void Parse(QByteArrayView bytes);
  QByteArray ToBytes() const;

  const QString& path() const { return path_; }

  bool HasKey(QStringView section, QStringView key) const;
  QString ReadString(QStringView section, QStringView key, const QString& def) const;
  int ReadInteger(QStringView section, QStringView key, int def) const;
  bool ReadBool(QStringView section, QStringView key, bool def) const;

  void WriteString(QStringView section, QStringView key, const QString& value);
  void WriteInteger(QStringView section, QStringView key, int value);
  void WriteBool(QStringView section, QStringView key, bool value);

  // The strict integer rule of ReadInteger, exposed for the few callers that need it:
  // optional blanks and sign, then decimal digits or "0x"/"$" and hexadecimal digits, then
  // optional blanks, and nothing else. Returns false for anything else, or a value beyond int.
  static bool ParseInteger(QStringView text, int* value);

 private:
  struct Line {
    QString text;     // the whole line as it stands in the file
    QString section;  // for a section header: its name; else empty
    QString key;      // for a key line: its name, trimmed; else empty
    bool isSection = false;
    bool isKey = false;
  };

  // Position of the section in sections_, or -1; index of the key line inside it, or -1.
  qsizetype FindSection(QStringView section) const;
  qsizetype FindKey(QStringView section, QStringView key) const;
  // The lines of section number ordinal: from its header to the next header (exclusive).
  qsizetype SectionEnd(qsizetype ordinal) const;
  void InsertLine(qsizetype at, const QString& text);
  static Line ParseLine(const QString& text);

  QString path_;
  QList<Line> lines_;
  // Indices of the section header lines, in file order, so a lookup passes over the headers
  // and not over every line of a large file.
  QList<qsizetype> sections_;
};

}  // namespace tw
