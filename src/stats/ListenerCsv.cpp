/*
 * Writes a sample as one line of the listener file and reads such a line back. Parse cuts the line
 * into five fields, then checks the time and the four figures, and gives up at the first that
 * fails, so no half-filled sample gets out.
 */
#include "stats/ListenerCsv.h"

#include <array>

#include "stats/CsvFields.h"
#include "stats/IsoTime.h"

namespace tw {

const QByteArray ListenerCsv::kHeader =
    QByteArrayLiteral("time,wma_listeners,mp3_listeners,chat_players,service_connections");

QByteArray ListenerCsv::Line(const QDateTime& time, const ListenerSample& sample) {
  QByteArray line = IsoTime::Format(time);
  for (const int figure : {sample.wma, sample.mp3, sample.chat, sample.service}) {
    line.append(',');
    line.append(QByteArray::number(figure));
  }
  line.append('\n');
  return line;
}

std::optional<ListenerSample> ListenerCsv::Parse(QByteArrayView line) {
  // Five plain fields, no quoting: cut by hand, as a year of them is read at once.
  std::array<QByteArrayView, 5> fields;
  qsizetype from = 0;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const qsizetype comma = line.indexOf(',', from);
    const bool last = i + 1 == fields.size();
    // The first four fields must end at a comma and the fifth must have none after it, so a line
    // of four or six fields is refused.
    if ((comma < 0) != last) {
      return std::nullopt;
    }
    const qsizetype end = last ? line.size() : comma;
    fields[i] = line.sliced(from, end - from);
    from = end + 1;
  }
  const std::optional<IsoTime::Stamp> time = IsoTime::Parse(fields[0]);
  // The header line ends here, as "time" is neither 20 nor 25 characters long.
  if (!time) {
    return std::nullopt;
  }
  ListenerSample sample;
  sample.time = time->seconds;
  // In the column order that Line writes; the two must change together.
  int* figures[] = {&sample.wma, &sample.mp3, &sample.chat, &sample.service};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::optional<int> count = CsvFields::Count(fields[i + 1], kMaxCount);
    if (!count) {
      return std::nullopt;
    }
    *figures[i] = *count;
  }
  return sample;
}

}  // namespace tw
