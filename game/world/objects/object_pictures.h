// The texture table's picture numbers the world's objects are drawn with.
#pragma once

namespace vrl {

inline constexpr int kImg32x32 = 3, kImgBricksT2 = 21, kImgItem = 22, kImgSmoke = 28, kImgShaftSprite = 29,
                     kImgPortal = 30, kImgPortalAnim = 31, kImgFlash = 32, kImgExplosion = 33, kImg24x24 = 34,
                     kImg16x16 = 35, kImg8x8 = 36, kImgFlag = 47, kImgGlow = 54, kImgSmoke32b = 55, kImgGibs = 59,
                     kImgShaftBand = 64, kImgFinePowerups = 70, kImgBulletMark = 79, kImgBurnMark = 80;

}  // namespace vrl
