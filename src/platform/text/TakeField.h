#pragma once

#include <QString>

namespace tw {

// The text before the first "|" of rest, removed from rest together with the "|". Without a
// "|" the field is empty and rest stays as it is. The station's wire messages and its list
// files both carry fields ended by "|".
QString TakeField(QString& rest);

}  // namespace tw
