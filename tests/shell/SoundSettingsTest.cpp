/*
 * Checks CategoryVolumes: the three main volumes are scaled by the game's multipliers, the extra
 * volumes follow from index 3, and a mute gives zero.
 */
#include "shell/SoundSettings.h"
#include "shell/SystemData.h"

#include <gtest/gtest.h>

namespace tsukimi {
namespace {

TEST(SoundSettingsTest, VolumesTimesMultipliersAndMutes)
{
    TSystemData settings;
    settings.User.BGMVolume = 200;
    settings.Game.MulBGMVolume = 128;
    settings.User.VOICEVolume = 255;
    settings.User.VOICEMute = 1;
    settings.User.SEVolume = 100;
    settings.Game.MulSEVolume = 300;
    settings.User.ExVolume[0] = 77;
    settings.User.ExVolume[12] = 99;
    settings.User.ExMute[12] = 1;
    const auto volumes = CategoryVolumes(settings);
    // 200 * 128 / 256 = 100, and the third slot expects 100 * 300 / 256 = 117.19 with the fraction
    // dropped.
    EXPECT_EQ(volumes[0], 100);
    EXPECT_EQ(volumes[1], 0);
    EXPECT_EQ(volumes[2], 117);
    EXPECT_EQ(volumes[3], 77);
    EXPECT_EQ(volumes[15], 0);
}

} // namespace
} // namespace tsukimi
