// The title banner: the program's name in large letters of shade characters on screen rows 1-8,
// and the twinkle animation that recolours stretches of them while the program waits and prints.
// Cells are indexed b = row x 80 + column, as in the text page.
#pragma once

#include <cstdint>

struct FrontEnd;

struct Banner {
  std::uint8_t bits[125] = {};  // bit b: cell b belongs to a letter; most significant bit first
  int tickCounter = 0;
  std::uint32_t randomState = 1;
};

// The 8 x 8 character patterns for codes 0-127, top row first, leftmost dot in the top bit.
extern const std::uint8_t bannerFont[128][8];

// The next number of the program's own generator, 0 to 32767.
int nextRandom(Banner& banner);
void seedRandom(Banner& banner, std::uint32_t seed);

bool bannerBit(const Banner& banner, int cell);

void buildBanner(FrontEnd& run, const char* text);
void paintBanner(FrontEnd& run, bool keepColours);
// One step of the animation: it acts on every (period + 1)-th call. The counting step is inline
// (ui/front_end.h: twinkleTick), since the printing loops call it for every character.
void twinkleAct(FrontEnd& run);

// The repaint sweep after a screen covered the banner: 2000 steps of period 1 in a row, which
// recolour the letters (drawn in the background's own character) so that they reappear.
void repaintBanner(FrontEnd& run);
