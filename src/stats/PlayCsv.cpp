/*
 * Turns a PlayRecord into one line of ten comma-separated fields and back. Fields are known by
 * position alone, so kHeader, Line and Parse have to keep the same order. Parse checks the
 * figures, times and end word before it fills a record, so one bad field refuses the whole line.
 */
#include "stats/PlayCsv.h"

#include "stats/CsvFields.h"
#include "stats/IsoTime.h"
#include "stats/ListenerCsv.h"

namespace tw {

namespace {

constexpr int kMaxRating = 1'000'000;

// Takes the sign off before Count reads the rest and puts it back after: "-12" is read as 12 and
// returned as -12, so kMaxRating is the limit given for both signs.
std::optional<int> Rating(QByteArrayView field) {
  const bool negative = field.startsWith('-');
  const std::optional<int> value = CsvFields::Count(negative ? field.sliced(1) : field, kMaxRating);
  if (!value) {
    return std::nullopt;
  }
  return negative ? -*value : *value;
}

}  // namespace

const QByteArray PlayCsv::kHeader = QByteArrayLiteral(
    "start,end,title,path,ended,listeners_start,listeners_end,votes,rating,requests");

QByteArray PlayCsv::Line(const PlayRecord& play) {
  QByteArray line = IsoTime::Format(IsoTime::FromEpoch(play.start, play.offset));
  line += ',' + IsoTime::Format(IsoTime::FromEpoch(play.end, play.offset));
  line += ',' + CsvFields::Quote(play.title);
  line += ',' + CsvFields::Quote(play.path);
  line += ',' + TrackEndWord(play.ended);
  for (const int figure :
       {play.listenersAtStart, play.listenersAtEnd, play.votes, play.rating, play.requests}) {
    line += ',' + QByteArray::number(figure);
  }
  line.append('\n');
  return line;
}

std::optional<PlayRecord> PlayCsv::Parse(QByteArrayView line) {
  const std::optional<QList<QByteArray>> fields = CsvFields::Split(line);
  // The header has ten fields too, so it passes this test and is turned away by the field checks
  // below.
  if (!fields || fields->size() != 10) {
    return std::nullopt;
  }
  const QList<QByteArray>& f = *fields;
  const std::optional<IsoTime::Stamp> start = IsoTime::Parse(f[0]);
  const std::optional<IsoTime::Stamp> end = IsoTime::Parse(f[1]);
  const std::optional<TrackEnd> ended = TrackEndFromWord(f[4]);
  const std::optional<int> atStart = CsvFields::Count(f[5], ListenerCsv::kMaxCount);
  const std::optional<int> atEnd = CsvFields::Count(f[6], ListenerCsv::kMaxCount);
  const std::optional<int> votes = CsvFields::Count(f[7], ListenerCsv::kMaxCount);
  const std::optional<int> rating = Rating(f[8]);
  const std::optional<int> requests = CsvFields::Count(f[9], ListenerCsv::kMaxCount);
  // An end equal to the start is valid, as a file that failed at once is written that way.
  if (!start || !end || end->seconds < start->seconds || !ended || !atStart || !atEnd || !votes ||
      !rating || !requests) {
    return std::nullopt;
  }
  PlayRecord play;
  play.start = start->seconds;
  play.end = end->seconds;
  // Only the start's offset is kept, since Line writes both times in it.
  play.offset = start->offset;
  play.title = QString::fromUtf8(f[2]);
  play.path = QString::fromUtf8(f[3]);
  play.ended = *ended;
  play.listenersAtStart = *atStart;
  play.listenersAtEnd = *atEnd;
  play.votes = *votes;
  play.rating = *rating;
  play.requests = *requests;
  return play;
}

}  // namespace tw
