#pragma once

#include <QString>

namespace tw {

// The smiley codes of the chat view and the image references that stand for them. Smileys
// are replaced only in the station's own views; what goes to the players is never changed.
class Smileys {
 public:
  enum class Table {
    Chat,     // ChatSmileys: incoming public and private messages
    Station,  // StationSmileys: personal messages and the operator's own lines
  };

  static constexpr int kCount = 10;  // the image list Smiles1, "idx:0" to "idx:9"

  // Applies the table's entries in their order; each replaces every occurrence of its code,
  // leftmost first, in the text the earlier entries left.
  static QString ReplaceSmileys(const QString& text, Table table);
  // "<img src=\"idx:N\">".
  static QString ImageReference(int index);
};

}  // namespace tw
