// The 8 x 8 character patterns of the banner letters.
#include "ui/banner.h"

const std::uint8_t bannerFont[128][8] = {};
