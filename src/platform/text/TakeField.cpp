/*
 * Cuts one field per call: "a||b" gives "a", then an empty field, and leaves "b".
 */
#include "platform/text/TakeField.h"

namespace tw {

QString TakeField(QString& rest) {
  const qsizetype bar = rest.indexOf(u'|');
  if (bar < 0) {
    return {};
  }
  QString field = rest.left(bar);
  rest.remove(0, bar + 1);
  return field;
}

}  // namespace tw
