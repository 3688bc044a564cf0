#pragma once

#include <QString>

namespace tw {

// The mini-HTML of the chat texts. A listener's text is shown only through Sanitize, which
// rebuilds it from the few tags the chat uses and drops everything else, so nothing of a
// player's text can reach the rich-text engine as markup of its own. What is relayed to
// the players is never passed through here.
class MiniHtmlSanitizer {
 public:
  // The text that remains when every tag ("<" up to the next ">") is removed; an unclosed
  // "<" stays as text. This is also what a message becomes when HTML is not allowed.
  static QString PlainText(const QString& html);

  // Rich text for the operator's views, made only of:
  //   b i u s sup sub br hr, p with align, font with color, a with an http or https href,
  //   img with src "idx:0" to "idx:9" (the smiley images).
  // Every other tag is removed (its content stays as text); an attribute that is not allowed
  // or whose value is not of its form is left out; text is escaped, except for character
  // entities; line breaks become <br>.
  static QString Sanitize(const QString& html);

  // A link the views may open when the operator clicks it: http or https only.
  static bool IsOpenableLink(const QString& href);
};

}  // namespace tw
