/*
 * Makes the volume slider and the flat picture button for the players' panels; the given parent
 * owns each of them.
 */
#include "shell/PlayerControls.h"

#include <QSlider>
#include <QStyle>
#include <QToolButton>

#include "broadcast/VolumeSlider.h"
#include "shell/Binding.h"
#include "shell/CommandIcons.h"

using namespace Qt::StringLiterals;

namespace tw {

QSlider* PlayerControls::Volume(QWidget* parent, const QString& name, VolumeSlider& state) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  slider->setObjectName(name);
  slider->setToolTip(u"Громкость"_s);
  slider->setFixedWidth(80);
  // A QSlider clamps its value to its range, so the limits are tied before the position; a
  // position of 150 would become 99 under the default range of 0 to 99.
  Follow<int>(slider, state.Minimum, [slider](int v) { slider->setMinimum(v); });
  Follow<int>(slider, state.Maximum, [slider](int v) { slider->setMaximum(v); });
  Bind(slider, state.Position);
  return slider;
}

QToolButton* PlayerControls::Button(QWidget* parent, const QString& name, const char* picture,
                                    const QString& hint) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setAutoRaise(true);
  button->setIcon(CommandIcon(picture));
  button->setToolTip(hint);
  return button;
}

}  // namespace tw
