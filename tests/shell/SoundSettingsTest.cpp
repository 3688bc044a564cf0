#include <QComboBox>

#include "settings/StationSettings.h"
#include "shell/ShellFixture.h"

namespace tw {
namespace {

using test::ShellTest;

// The one choice of "Громкость треков" is the two stored keys, both ways.
TEST_F(ShellTest, TheLoudnessChoiceIsNormalizeAndTargetLufs) {
  auto* combo = Find<QComboBox>("ComboBoxLoudness");
  ASSERT_NE(combo, nullptr);
  StationSettings::SoundSection& sound = station->Settings().Sound;
  EXPECT_EQ(combo->currentIndex(), 0);  // off by default
  struct Case {
    int index;
    bool normalize;
    int target;
  };
  const Case cases[] = {{4, true, -14}, {1, true, -23}, {3, true, -16}, {0, false, -16}};
  for (const Case& c : cases) {
    combo->setCurrentIndex(c.index);
    EXPECT_EQ(sound.Normalize.Get(), c.normalize) << c.index;
    EXPECT_EQ(sound.TargetLufs.Get(), c.target) << c.index;
  }
  sound.Normalize.Set(true);
  sound.TargetLufs.Set(-18);
  EXPECT_EQ(combo->currentIndex(), 2);
  sound.TargetLufs.Set(-20);  // a stored value between two choices shows as the nearer
  EXPECT_EQ(combo->currentIndex(), 2);
  sound.Normalize.Set(false);
  EXPECT_EQ(combo->currentIndex(), 0);
}

}  // namespace
}  // namespace tw
