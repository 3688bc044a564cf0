#include "chat/WholeMessages.h"

#include <QByteArrayView>
#include <span>

namespace tw {
namespace {

// How a message of the catalogue ends.
enum class Last {
  Nothing,  // the tag alone
  Fields,   // `fields` fields, each ended by "|"
  Rest,     // `fields` fields, then a text that runs to the end of the read, "|" and tags too
  Further,  // `fields` fields, then further fields that end at a "|" before a tag
  Colour,   // `fields` fields, then a colour: six hexadecimal digits, "|" or not
  Number,   // a number (the whole rest)
  Name,     // a name without "#" (the whole rest): it ends where a tag begins
};

struct Shape {
  const char* tag;
  Last last;
  int fields;
};

// Longer tags first where one begins another ("#NEXTADMIN", "#NEXT").
constexpr Shape kBoth[] = {
    {"#CRASH", Last::Nothing, 0},     {"#NEXTADMIN", Last::Nothing, 0},
    {"#BACKADMIN", Last::Nothing, 0}, {"#GET", Last::Number, 0},
    {"#VOTE", Last::Number, 0},       {"#FDJ", Last::Rest, 1},
    {"#NEXT", Last::Nothing, 0},      {"#RQQL", Last::Nothing, 0},
};
constexpr Shape kArcp2[] = {
    {"#CLNT", Last::Name, 0},
    {"#USR", Last::Fields, 3},
    {"#M", Last::Colour, 2},
    {"#P", Last::Colour, 3},  // also "#POLL", which this dialect takes for "#P"
};
constexpr Shape kArcp1[] = {
    {"#M", Last::Rest, 1},
    {"#POLL", Last::Number, 0},
    {"#CFG", Last::Further, 1},
};
constexpr Shape kService[] = {
    {"#0PLL", Last::Fields, 1},
    {"#PING", Last::Nothing, 0},
};

class Reader {
 public:
  Reader(const QByteArray& read, WholeMessages::Port port, ChatDialect dialect)
      : text_(read), port_(port), dialect_(dialect) {}

  // Where the message that begins at `at` ends: the start of the next one, or the end.
  qsizetype End(qsizetype at) const {
    const Shape* shape = ShapeAt(at);
    if (!shape) {
      return text_.size();
    }
    qsizetype p = at + qsizetype(qstrlen(shape->tag));
    for (int i = 0; i < shape->fields; ++i) {
      const qsizetype bar = text_.indexOf('|', p);
      if (bar < 0) {
        return text_.size();
      }
      p = bar + 1;
    }
    switch (shape->last) {
      case Last::Nothing:
      case Last::Fields:
        return TagAt(p) ? p : text_.size();
      case Last::Number:
        if (p < text_.size() && text_[p] == '-') {
          ++p;
        }
        while (p < text_.size() && text_[p] >= '0' && text_[p] <= '9') {
          ++p;
        }
        if (TagAt(p)) {
          return p;
        }
        return p < text_.size() && text_[p] == '|' && TagAt(p + 1) ? p + 1 : text_.size();
      case Last::Colour:
        if (IsColour(p) && TagAt(p + 6)) {
          return p + 6;
        }
        return BarBeforeTag(p);
      case Last::Further:
        return TagAt(p) ? p : BarBeforeTag(p);
      case Last::Rest:
        return text_.size();  // a chat text may hold "|" and what looks like a tag
      case Last::Name:
        while (p < text_.size() && !TagAt(p)) {
          ++p;
        }
        return p;
    }
    return text_.size();
  }

  // Where the first message begins at or after from: the next tag; the end when none is.
  qsizetype NextTag(qsizetype from) const {
    for (qsizetype at = from; at < text_.size(); ++at) {
      if (TagAt(at)) {
        return at;
      }
    }
    return text_.size();
  }

 private:
  std::span<const Shape> Catalogue(int part) const {
    if (port_ == WholeMessages::Port::Service) {
      return part == 0 ? std::span<const Shape>(kService) : std::span<const Shape>();
    }
    if (part == 0) {
      return dialect_ == ChatDialect::Arcp2 ? std::span<const Shape>(kArcp2)
                                            : std::span<const Shape>(kArcp1);
    }
    return kBoth;
  }

  // The catalogue entry whose tag the text at `at` begins with; the dialect's own first, as
  // the dispatch tests them.
  const Shape* ShapeAt(qsizetype at) const {
    const QByteArrayView rest = QByteArrayView(text_).sliced(at);
    for (int part = 0; part < 2; ++part) {
      for (const Shape& s : Catalogue(part)) {
        if (rest.startsWith(QByteArrayView(s.tag))) {
          return &s;
        }
      }
    }
    return nullptr;
  }

  bool TagAt(qsizetype at) const { return at < text_.size() && ShapeAt(at) != nullptr; }

  bool IsColour(qsizetype at) const {
    if (at + 6 > text_.size()) {
      return false;
    }
    for (qsizetype i = at; i < at + 6; ++i) {
      const char c = text_[i];
      if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) {
        return false;
      }
    }
    return true;
  }

  // Past the first "|" from `from` on that a tag follows; the end when there is none.
  qsizetype BarBeforeTag(qsizetype from) const {
    for (qsizetype bar = text_.indexOf('|', from); bar >= 0; bar = text_.indexOf('|', bar + 1)) {
      if (TagAt(bar + 1)) {
        return bar + 1;
      }
    }
    return text_.size();
  }

  const QByteArray& text_;
  WholeMessages::Port port_;
  ChatDialect dialect_;
};

}  // namespace

QList<QByteArray> WholeMessages::Split(const QByteArray& read, Port port, ChatDialect dialect) {
  const Reader reader(read, port, dialect);
  QList<QByteArray> messages;
  // Bytes before the first tag are the tail of a message that an earlier read ended.
  for (qsizetype at = reader.NextTag(0); at < read.size();) {
    const qsizetype end = reader.End(at);
    messages.append(end == read.size() && at == 0 ? read : read.mid(at, end - at));
    at = end;
  }
  return messages;
}

}  // namespace tw
