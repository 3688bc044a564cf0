#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

#include "platform/Result.h"

namespace tw {

// A file that grows by appended records, each on disk (in the kernel's hands) as soon as it is
// written, so a crash of the program loses none. Only a regular file is ever opened: a FIFO or
// a device of the same name makes Open fail at once instead of waiting.
//
// Thread contract: one thread uses an instance.
class AppendFile {
 public:
  AppendFile() = default;
  ~AppendFile();
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  // Creates the file or empties the one there; the error names the file and gives the reason.
  Result Open(const QString& path);
  // Creates the file or keeps the records already there, the new ones going after them.
  Result Extend(const QString& path);
  bool IsOpen() const { return fd_ >= 0; }
  Result Append(QByteArrayView bytes);
  // Empties the file; later records start it anew.
  Result Truncate();
  // The file's size now; -1 when it is not open or cannot be asked.
  qint64 Size() const;
  // Whether the path still names the open file (it has not been deleted or replaced).
  bool StillAtPath() const;
  // What the open file holds, whatever became of its name meanwhile.
  std::optional<QByteArray> ReadAll() const;
  // Gives the open file the name `older` (replacing what is there) and opens a new, empty
  // file at the path; the error names the file and gives the reason.
  Result RollTo(const QString& older);
  // Flushes to the disk and closes.
  Result Close();

 private:
  Result Failed(int err) const;
  Result OpenFile(const QString& path, bool empty);

  QString path_;
  int fd_ = -1;
};

}  // namespace tw
