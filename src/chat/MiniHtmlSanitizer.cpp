/*
 * Turns chat HTML into rich text made of a few known tags, or into text with its tags removed.
 * Sanitize cuts its input at each "<" and the next ">": the text between goes to AppendText, which
 * escapes it, and the inside of a tag goes through ParseTag to AppendTag, which writes a new tag
 * from the parsed name and at most one checked attribute. No input tag is copied through, so a tag
 * unknown to the tables leaves nothing behind. PlainText finds tags in the same way but escapes
 * nothing.
 */
#include "chat/MiniHtmlSanitizer.h"

#include <QRegularExpression>
#include <QStringView>
#include <utility>
#include <vector>

namespace tw {

using namespace Qt::StringLiterals;

namespace {

// The colour names of the station's own lines ("clGreen", "clGray") and of the colour list,
// as the rich-text engine knows them.
struct NamedColour {
  QStringView name;
  QStringView rgb;
};
constexpr NamedColour kColourNames[] = {
    {u"clBlack", u"#000000"}, {u"clMaroon", u"#800000"},  {u"clGreen", u"#008000"},
    {u"clOlive", u"#808000"}, {u"clNavy", u"#000080"},    {u"clPurple", u"#800080"},
    {u"clTeal", u"#008080"},  {u"clGray", u"#808080"},    {u"clSilver", u"#C0C0C0"},
    {u"clRed", u"#FF0000"},   {u"clLime", u"#00FF00"},    {u"clYellow", u"#FFFF00"},
    {u"clBlue", u"#0000FF"},  {u"clFuchsia", u"#FF00FF"}, {u"clAqua", u"#00FFFF"},
    {u"clWhite", u"#FFFFFF"},
};

// Tags kept with nothing but their name, open and close.
constexpr QStringView kPlainTags[] = {u"b", u"i", u"u", u"s", u"sup", u"sub"};
// Tags without content.
constexpr QStringView kEmptyTags[] = {u"br", u"hr"};

bool IsIn(QStringView name, const auto& list) {
  for (QStringView entry : list) {
    if (name == entry) {
      return true;
    }
  }
  return false;
}

// The value ends up between double quotes, so a raw quote in it would end the attribute early; a
// single quote needs no escape there. "x=1&y=2" becomes "x=1&amp;y=2".
QString EscapeAttribute(QStringView value) {
  QString out;
  out.reserve(value.size());
  for (QChar ch : value) {
    switch (ch.unicode()) {
      case u'&':
        out += u"&amp;"_s;
        break;
      case u'"':
        out += u"&quot;"_s;
        break;
      case u'<':
        out += u"&lt;"_s;
        break;
      case u'>':
        out += u"&gt;"_s;
        break;
      default:
        out += ch;
    }
  }
  return out;
}

// The length of a character entity at the start of text ("&amp;", "&#39;", "&#x41;"), 0 if
// there is none.
qsizetype EntityLength(QStringView text) {
  static const QRegularExpression entity(
      u"^&(?:[A-Za-z][A-Za-z0-9]{1,9}|#[0-9]{1,6}|#[xX][0-9A-Fa-f]{1,6});"_s);
  // Twelve characters hold the longest form the pattern accepts: "&", ten letters or digits and
  // ";". The cut also keeps the cost of each "&" small in long text.
  const QRegularExpressionMatch m = entity.match(text.left(12));
  return m.hasMatch() ? m.capturedLength() : 0;
}

void AppendText(QString& out, QStringView text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text[i];
    switch (ch.unicode()) {
      case u'&':
        if (const qsizetype n = EntityLength(text.mid(i)); n > 0) {
          out += text.mid(i, n);
          i += n - 1;
        } else {
          out += u"&amp;"_s;
        }
        break;
      case u'<':
        out += u"&lt;"_s;
        break;
      case u'>':
        out += u"&gt;"_s;
        break;
      case u'\r':
        if (i + 1 < text.size() && text[i + 1] == u'\n') {
          ++i;
        }
        out += u"<br>"_s;
        break;
      case u'\n':
        out += u"<br>"_s;
        break;
      default:
        out += ch;
    }
  }
}

struct Tag {
  bool closing = false;
  QString name;                                         // lower case
  std::vector<std::pair<QString, QString>> attributes;  // names lower case, values as written
};

// Reads the inside of "<...>". Attribute values may be quoted with " or ' or bare.
Tag ParseTag(QStringView inside) {
  Tag tag;
  qsizetype i = 0;
  const qsizetype n = inside.size();
  const auto skipBlanks = [&] {
    while (i < n && inside[i].isSpace()) {
      ++i;
    }
  };
  skipBlanks();
  if (i < n && inside[i] == u'/') {
    tag.closing = true;
    ++i;
  }
  const qsizetype nameStart = i;
  // The name ends at the first character that is no letter or digit: "br/" gives "br", while "!--"
  // gives an empty name, which no table holds, so AppendTag drops the tag.
  while (i < n && inside[i].isLetterOrNumber()) {
    ++i;
  }
  tag.name = inside.mid(nameStart, i - nameStart).toString().toLower();
  while (i < n) {
    skipBlanks();
    const qsizetype attrStart = i;
    while (i < n && !inside[i].isSpace() && inside[i] != u'=' && inside[i] != u'/') {
      ++i;
    }
    QString attr = inside.mid(attrStart, i - attrStart).toString().toLower();
    skipBlanks();
    QString value;
    if (i < n && inside[i] == u'=') {
      ++i;
      skipBlanks();
      if (i < n && (inside[i] == u'"' || inside[i] == u'\'')) {
        const QChar quote = inside[i++];
        const qsizetype valueStart = i;
        while (i < n && inside[i] != quote) {
          ++i;
        }
        value = inside.mid(valueStart, i - valueStart).toString();
        if (i < n) {
          ++i;
        }
      } else {
        const qsizetype valueStart = i;
        // A bare value runs to the next blank, so a "/" stays part of it, as the path of a link
        // needs.
        while (i < n && !inside[i].isSpace()) {
          ++i;
        }
        value = inside.mid(valueStart, i - valueStart).toString();
      }
    }
    // The scan for a name stops at once on "/" or "=". Stepping over that character keeps the loop
    // moving; without it a "/" would be met again for ever.
    if (attr.isEmpty()) {
      if (i < n) {
        ++i;  // a stray "/" or "="
      }
      continue;
    }
    tag.attributes.emplace_back(std::move(attr), std::move(value));
  }
  return tag;
}

// The first of several attributes with the same name counts. A missing one gives an empty string,
// which the checkers refuse like a bad value.
QString Attribute(const Tag& tag, QStringView name) {
  for (const auto& [attr, value] : tag.attributes) {
    if (attr == name) {
      return value;
    }
  }
  return QString();
}

// "#RRGGBB" (also from "RRGGBB", and from a colour rest that carries more after its six
// digits, as "FF0000|"), the colour list's names, or an HTML colour name; empty otherwise.
QString SafeColour(const QString& value) {
  static const QRegularExpression hex(u"^#?([0-9A-Fa-f]{6})"_s);
  static const QRegularExpression name(u"^[A-Za-z]{1,20}$"_s);
  // Six hex digits are tried before the names, so a word made of them is taken as a colour value:
  // "facade" gives "#FACADE". "clRed" fails at its "l" and is found in the table as "#FF0000".
  if (const QRegularExpressionMatch m = hex.match(value); m.hasMatch()) {
    return u'#' + m.captured(1).toUpper();
  }
  for (const NamedColour& c : kColourNames) {
    if (QStringView(value).compare(c.name, Qt::CaseInsensitive) == 0) {
      return c.rgb.toString();
    }
  }
  return name.match(value).hasMatch() ? value.toLower() : QString();
}

QString SafeAlign(const QString& value) {
  const QString v = value.toLower();
  return v == u"left" || v == u"right" || v == u"center" || v == u"justify" ? v : QString();
}

// The smiley reference "idx:N" for N 0 to 9, else empty.
QString SafeImage(const QString& src) {
  // The length test comes first so that src[4] exists: "idx:7" passes, "idx:12" and "idx:" do not.
  if (src.size() == 5 && src.startsWith(u"idx:") && src[4] >= u'0' && src[4] <= u'9') {
    return src;
  }
  return QString();
}

QString SafeHref(const QString& value) {
  return MiniHtmlSanitizer::IsOpenableLink(value) ? EscapeAttribute(value) : QString();
}

// Tags kept with one attribute, and only when that attribute's value is safe.
struct AttributeTag {
  const char16_t* name;
  const char16_t* attribute;
  // Returns an empty string for a refused value, otherwise text that can stand between double
  // quotes as it is, because AppendTag does not escape it. SafeHref escapes its result for this
  // reason.
  QString (*safe)(const QString&);
};
constexpr AttributeTag kAttributeTags[] = {
    {u"p", u"align", &SafeAlign},
    {u"font", u"color", &SafeColour},
    {u"a", u"href", &SafeHref},
};

const AttributeTag* FindAttributeTag(const QString& name) {
  for (const AttributeTag& kind : kAttributeTags) {
    if (name == QStringView(kind.name)) {
      return &kind;
    }
  }
  return nullptr;
}

void AppendTag(QString& out, const Tag& tag) {
  const QString& name = tag.name;
  if (IsIn(name, kPlainTags)) {
    out += (tag.closing ? u"</"_s : u"<"_s) + name + u'>';
  } else if (IsIn(name, kEmptyTags)) {
    if (!tag.closing) {
      out += u'<' + name + u'>';
    }
  } else if (const AttributeTag* kind = FindAttributeTag(name)) {
    if (tag.closing) {
      out += u"</"_s + name + u'>';
    } else if (const QString value = kind->safe(Attribute(tag, kind->attribute));
               !value.isEmpty()) {
      out += u'<' + name + u' ' + QString::fromUtf16(kind->attribute) + u"=\""_s + value + u"\">"_s;
    } else {
      // The tag stays without its attribute, so that the closing tag, which is written without
      // looking back, still has its partner.
      out += u'<' + name + u'>';
    }
  } else if (name == u"img" && !tag.closing) {
    if (const QString src = SafeImage(Attribute(tag, u"src")); !src.isEmpty()) {
      out += u"<img src=\""_s + src + u"\">"_s;
    }
  }
  // Anything else is dropped; its content stays as text.
}

}  // namespace

// "a<b>c<d" gives "ac<d": the first "<" has its ">" and goes, the second has none and ends the
// loop with the rest kept. Entities and line breaks stay as they are, so the result is not escaped
// for rich text.
QString MiniHtmlSanitizer::PlainText(const QString& html) {
  QString out;
  out.reserve(html.size());
  qsizetype i = 0;
  while (i < html.size()) {
    const qsizetype open = html.indexOf(u'<', i);
    if (open < 0) {
      out += QStringView(html).mid(i);
      break;
    }
    const qsizetype close = html.indexOf(u'>', open + 1);
    if (close < 0) {
      out += QStringView(html).mid(i);
      break;
    }
    out += QStringView(html).mid(i, open - i);
    i = close + 1;
  }
  return out;
}

QString MiniHtmlSanitizer::Sanitize(const QString& html) {
  QString out;
  out.reserve(html.size() + html.size() / 4);
  const QStringView view(html);
  qsizetype i = 0;
  while (i < view.size()) {
    const qsizetype open = view.indexOf(u'<', i);
    // The first ">" ends the tag even inside a quoted value, so ParseTag never sees one; what
    // follows it is treated as text.
    const qsizetype close = open < 0 ? -1 : view.indexOf(u'>', open + 1);
    if (open < 0 || close < 0) {
      AppendText(out, view.mid(i));
      break;
    }
    AppendText(out, view.mid(i, open - i));
    AppendTag(out, ParseTag(view.mid(open + 1, close - open - 1)));
    i = close + 1;
  }
  return out;
}

bool MiniHtmlSanitizer::IsOpenableLink(const QString& href) {
  if (!href.startsWith(u"http://", Qt::CaseInsensitive) &&
      !href.startsWith(u"https://", Qt::CaseInsensitive)) {
    return false;
  }
  for (QChar ch : href) {
    // A blank or control character anywhere refuses the whole link. Nothing is trimmed, so a
    // leading blank already fails the prefix test.
    if (ch.unicode() < 0x20 || ch.isSpace()) {
      return false;
    }
  }
  return true;
}

}  // namespace tw
