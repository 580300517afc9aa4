// Banner bits, painting and the twinkle animation.
#include "ui/banner.h"

#include <cstring>
#include <ctime>

#include "ui/front_end.h"

namespace {

constexpr int kFirstCell = 85;
constexpr int kLastCell = 760;  // cells past this are never looked at
constexpr unsigned char kBannerChar = 0xB0;
constexpr unsigned char kTwinkleChars[4] = {0xB0, 0xB1, 0xB2, 0xDB};

void setBit(Banner& banner, int cell) {
  banner.bits[cell / 8] |= 0x80 >> (cell % 8);
}

Cell& cellAt(Screen& screen, int cell) {
  return screen.cells[cell / kScreenColumns][cell % kScreenColumns];
}

}  // namespace

void seedRandom(Banner& banner, std::uint32_t seed) {
  banner.randomState = seed;
}

int nextRandom(Banner& banner) {
  // The classic linear congruential generator of C libraries, giving 15 bits.
  banner.randomState = banner.randomState * 1103515245u + 12345u;
  return static_cast<int>((banner.randomState >> 16) & 0x7FFF);
}

bool bannerBit(const Banner& banner, int cell) {
  return (banner.bits[cell / 8] & (0x80 >> (cell % 8))) != 0;
}

void buildBanner(FrontEnd& run, const char* text) {
  Banner& banner = run.banner;
  seedRandom(banner, static_cast<std::uint32_t>(run.clock.now()));
  banner.tickCounter = 0;
  std::memset(banner.bits, 0, sizeof banner.bits);
  for (int i = 0; i < 8 && text[i] != '\0'; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ' ' || c >= 128) continue;
    for (int j = 0; j < 8; ++j) {
      for (int k = 0; k < 8; ++k) {
        if (bannerFont[c][j] & (0x80 >> k))
          setBit(banner, (1 + j) * kScreenColumns + 5 + 9 * i + k);
      }
    }
  }
  paintBanner(run, false);
}

void paintBanner(FrontEnd& run, bool keepColours) {
  for (int b = kFirstCell; b < kLastCell; ++b) {
    if (!bannerBit(run.banner, b)) continue;
    Cell& cell = cellAt(run.screen, b);
    cell.ch = kBannerChar;
    cell.u = 0;
    cell.attr = keepColours ? static_cast<unsigned char>(cell.attr & 0x7F) : 0x07;
  }
  screenChanged(run.screen);
}

void twinkleAct(FrontEnd& run) {
  Banner& banner = run.banner;
  banner.tickCounter = 0;
  if (!run.screen.backend) return;  // nothing shows the page: there is nothing to animate
  int r = nextRandom(banner);
  int start = kFirstCell + r % 676;
  int stop = start + 20 < kLastCell ? start + 20 : kLastCell;
  int visits = r % 4 + 1;
  unsigned char attr = static_cast<unsigned char>(((r / 4) % 128) | 0x08);
  unsigned char ch = kTwinkleChars[(r / 16) % 4];
  bool any = false;
  for (int b = start; b < start + visits && b <= stop; ++b) {
    if (!bannerBit(banner, b)) continue;
    Cell& cell = cellAt(run.screen, b);
    cell.ch = ch;
    cell.u = 0;
    cell.attr = attr;
    any = true;
  }
  if (any) screenChanged(run.screen);
}

void repaintBanner(FrontEnd& run) {
  for (int i = 0; i < 2000; ++i) twinkleTick(run, 1);
}
