/*
 * Converts a TrackEnd to its file word and back through one table, so the two directions agree,
 * while the captions come from a separate switch. A new cause needs both a row and a case.
 */
#include "stats/TrackEnd.h"

#include <array>
#include <utility>

namespace tw {

namespace {

constexpr std::array<std::pair<TrackEnd, const char*>, 5> kWords = {{
    {TrackEnd::Finished, "end"},
    {TrackEnd::Operator, "operator"},
    {TrackEnd::Requests, "requests"},
    {TrackEnd::Remote, "remote"},
    {TrackEnd::Failed, "failed"},
}};

}  // namespace

QByteArray TrackEndWord(TrackEnd end) {
  for (const auto& [kind, word] : kWords) {
    if (kind == end) {
      return QByteArray(word);
    }
  }
  // A cause without a row would be written as an empty field, which matches no word when the line
  // is parsed.
  return QByteArray();
}

QString TrackEndCaption(TrackEnd end) {
  switch (end) {
    case TrackEnd::Finished:
      return QStringLiteral("до конца");
    case TrackEnd::Operator:
      return QStringLiteral("оператор");
    case TrackEnd::Requests:
      return QStringLiteral("по заявкам");
    case TrackEnd::Remote:
      return QStringLiteral("удаленно");
    case TrackEnd::Failed:
      return QStringLiteral("ошибка");
  }
  return QString();
}

// The match is exact: "End" gives none.
std::optional<TrackEnd> TrackEndFromWord(QByteArrayView word) {
  for (const auto& [kind, text] : kWords) {
    if (word == text) {
      return kind;
    }
  }
  return std::nullopt;
}

}  // namespace tw
