/*
 * An empty widget that carries nothing but the given object name.
 */
#include "shell/PlaceholderPage.h"

namespace tw {

PlaceholderPage::PlaceholderPage(const QString& objectName, QWidget* parent) : QWidget(parent) {
  setObjectName(objectName);
}

}  // namespace tw
