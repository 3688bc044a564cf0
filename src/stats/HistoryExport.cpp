/*
 * Builds the export in memory, the header and then one line a sample, and passes it to AtomicFile
 * in a single write.
 */
#include "stats/HistoryExport.h"

#include <QDateTime>

#include "platform/text/AtomicFile.h"
#include "stats/ListenerCsv.h"

namespace tw {

Result HistoryExport::Write(const QString& path, const std::vector<ListenerSample>& samples) {
  QByteArray bytes = ListenerCsv::kHeader + '\n';
  // A line with one-digit figures takes 34 bytes, so 40 leaves room for longer ones.
  bytes.reserve(bytes.size() + qsizetype(samples.size()) * 40);
  for (const ListenerSample& sample : samples) {
    bytes += ListenerCsv::Line(QDateTime::fromSecsSinceEpoch(sample.time), sample);
  }
  return AtomicFile::Write(path, bytes);
}

}  // namespace tw
