#include <QCheckBox>
#include <QSpinBox>

#include "shell/ShellFixture.h"

namespace tw::test {
namespace {

// The crossfade is one stored number, 0 for off: the switch and the seconds box edit it
// together, and the box keeps its seconds while the switch is off.
TEST_F(ShellTest, TransitionControlsEditOneNumber) {
  StationSettings::SoundSection& sound = station->Settings().Sound;
  auto* on = Find<QCheckBox>("CrossfadeOn");
  auto* seconds = Find<QSpinBox>("CrossfadeSeconds");
  ASSERT_NE(on, nullptr);
  ASSERT_NE(seconds, nullptr);
  EXPECT_FALSE(on->isChecked());
  EXPECT_FALSE(seconds->isEnabled());
  EXPECT_EQ(seconds->value(), 3);

  on->setChecked(true);
  EXPECT_EQ(sound.Crossfade.Get(), 3);
  EXPECT_TRUE(seconds->isEnabled());
  seconds->setValue(7);
  EXPECT_EQ(sound.Crossfade.Get(), 7);
  on->setChecked(false);
  EXPECT_EQ(sound.Crossfade.Get(), 0);
  EXPECT_EQ(seconds->value(), 7);
  on->setChecked(true);
  EXPECT_EQ(sound.Crossfade.Get(), 7);

  sound.Crossfade.Set(5);  // as a loaded file sets it
  EXPECT_TRUE(on->isChecked());
  EXPECT_EQ(seconds->value(), 5);

  auto* deadAir = Find<QSpinBox>("DeadAirSeconds");
  ASSERT_NE(deadAir, nullptr);
  EXPECT_EQ(deadAir->value(), 10);
  deadAir->setValue(0);
  EXPECT_EQ(sound.DeadAirSeconds.Get(), 0);
}

}  // namespace
}  // namespace tw::test
