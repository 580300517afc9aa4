// Generator of the built-in bitmap font (glyphs of 14 x 18 dots of 1/300 inch: the 256 of code
// page 437 and every other character that DejaVu Sans Mono has) in its regular, bold and oblique
// forms, written as BDF fonts in fonts/, and of the small proportional soft font file the tests
// read. Letters and signs are rendered from DejaVu Sans Mono, Mono Bold and Mono Oblique through
// FreeType; line, block and a few symbol characters are drawn here, the same in every form.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace {

constexpr int kRows = 18;
constexpr int kBaseline = 15;                    // the baseline is the top edge of this row
using Glyph = std::array<std::uint16_t, kRows>;  // bit 15 is column 0

[[noreturn]] void fail(int code, const char* what) {
  std::cerr << "glyphgen: code " << code << " " << what << "\n";
  std::exit(1);
}

// A character's failure, named by its code page 437 code where it has one.
[[noreturn]] void failChar(char32_t u, const char* what) {
  const int code = unicodeToCp437(u);
  if (code >= 0) fail(code, what);
  std::fprintf(stderr, "glyphgen: U+%04X %s\n", static_cast<unsigned>(u), what);
  std::exit(1);
}

void set(Glyph& g, int row, int col) {
  if (row >= 0 && row < kRows && col >= 0 && col < 16) g[row] |= 0x8000u >> col;
}
bool dot(const Glyph& g, int row, int col) {
  return g[row] & (0x8000u >> col);
}

// ---------------------------------------------------------------------------------------------
// Line and block drawing characters. Single strokes are two dots thick: columns 6-7, rows 8-9.
// Double strokes are two one-dot lines: columns 5 and 8, rows 7 and 10. Every stroke that leaves
// the cell runs to row 0, row 17, column 0 or column 15, so neighbouring characters join.

void hline(Glyph& g, int row, int c0, int c1) {
  for (int c = c0; c <= c1; ++c) set(g, row, c);
}
void vline(Glyph& g, int col, int r0, int r1) {
  for (int r = r0; r <= r1; ++r) set(g, r, col);
}
void hs(Glyph& g, int c0, int c1) {
  hline(g, 8, c0, c1);
  hline(g, 9, c0, c1);
}
void vs(Glyph& g, int r0, int r1) {
  vline(g, 6, r0, r1);
  vline(g, 7, r0, r1);
}
void hd(Glyph& g, int c0, int c1) {
  hline(g, 7, c0, c1);
  hline(g, 10, c0, c1);
}
void vd(Glyph& g, int r0, int r1) {
  vline(g, 5, r0, r1);
  vline(g, 8, r0, r1);
}

constexpr int R = 15;  // rightmost column
constexpr int B = 17;  // bottom row

Glyph drawing(int code) {
  Glyph g{};
  switch (code) {
    case 176:  // light shade, 1 dot in 4
    case 177:  // medium shade, 1 in 2
    case 178:  // dark shade, 3 in 4
      for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < 16; ++c) {
          bool light = r % 2 == 0 && c % 2 == 0;
          bool on = code == 176 ? light : code == 177 ? (r + c) % 2 == 0 : !light;
          if (on) set(g, r, c);
        }
      }
      break;
    case 179:
      vs(g, 0, B);
      break;  // │
    case 180:
      vs(g, 0, B), hs(g, 0, 7);
      break;  // ┤
    case 181:
      vs(g, 0, B), hd(g, 0, 7);
      break;  // ╡
    case 182:
      vd(g, 0, B), hs(g, 0, 5);
      break;  // ╢
    case 183:
      hs(g, 0, 8), vd(g, 8, B);
      break;  // ╖
    case 184:
      hd(g, 0, 7), vs(g, 7, B);
      break;   // ╕
    case 185:  // ╣
      vline(g, 8, 0, B);
      hline(g, 7, 0, 5), vline(g, 5, 0, 7);
      hline(g, 10, 0, 5), vline(g, 5, 10, B);
      break;
    case 186:
      vd(g, 0, B);
      break;   // ║
    case 187:  // ╗
      hline(g, 7, 0, 8), vline(g, 8, 7, B);
      hline(g, 10, 0, 5), vline(g, 5, 10, B);
      break;
    case 188:  // ╝
      hline(g, 10, 0, 8), vline(g, 8, 0, 10);
      hline(g, 7, 0, 5), vline(g, 5, 0, 7);
      break;
    case 189:
      hs(g, 0, 8), vd(g, 0, 9);
      break;  // ╜
    case 190:
      hd(g, 0, 7), vs(g, 0, 10);
      break;  // ╛
    case 191:
      hs(g, 0, 7), vs(g, 8, B);
      break;  // ┐
    case 192:
      vs(g, 0, 9), hs(g, 6, R);
      break;  // └
    case 193:
      hs(g, 0, R), vs(g, 0, 9);
      break;  // ┴
    case 194:
      hs(g, 0, R), vs(g, 8, B);
      break;  // ┬
    case 195:
      vs(g, 0, B), hs(g, 6, R);
      break;  // ├
    case 196:
      hs(g, 0, R);
      break;  // ─
    case 197:
      hs(g, 0, R), vs(g, 0, B);
      break;  // ┼
    case 198:
      vs(g, 0, B), hd(g, 6, R);
      break;  // ╞
    case 199:
      vd(g, 0, B), hs(g, 8, R);
      break;   // ╟
    case 200:  // ╚
      hline(g, 10, 5, R), vline(g, 5, 0, 10);
      hline(g, 7, 8, R), vline(g, 8, 0, 7);
      break;
    case 201:  // ╔
      hline(g, 7, 5, R), vline(g, 5, 7, B);
      hline(g, 10, 8, R), vline(g, 8, 10, B);
      break;
    case 202:  // ╩
      hline(g, 10, 0, R);
      hline(g, 7, 0, 5), vline(g, 5, 0, 7);
      hline(g, 7, 8, R), vline(g, 8, 0, 7);
      break;
    case 203:  // ╦
      hline(g, 7, 0, R);
      hline(g, 10, 0, 5), vline(g, 5, 10, B);
      hline(g, 10, 8, R), vline(g, 8, 10, B);
      break;
    case 204:  // ╠
      vline(g, 5, 0, B);
      hline(g, 7, 8, R), vline(g, 8, 0, 7);
      hline(g, 10, 8, R), vline(g, 8, 10, B);
      break;
    case 205:
      hd(g, 0, R);
      break;   // ═
    case 206:  // ╬
      hline(g, 7, 0, 5), vline(g, 5, 0, 7);
      hline(g, 7, 8, R), vline(g, 8, 0, 7);
      hline(g, 10, 0, 5), vline(g, 5, 10, B);
      hline(g, 10, 8, R), vline(g, 8, 10, B);
      break;
    case 207:
      hd(g, 0, R), vs(g, 0, 7);
      break;  // ╧
    case 208:
      hs(g, 0, R), vd(g, 0, 8);
      break;  // ╨
    case 209:
      hd(g, 0, R), vs(g, 10, B);
      break;  // ╤
    case 210:
      hs(g, 0, R), vd(g, 9, B);
      break;  // ╥
    case 211:
      vd(g, 0, 9), hs(g, 5, R);
      break;  // ╙
    case 212:
      vs(g, 0, 10), hd(g, 6, R);
      break;  // ╘
    case 213:
      vs(g, 7, B), hd(g, 6, R);
      break;  // ╒
    case 214:
      hs(g, 5, R), vd(g, 8, B);
      break;  // ╓
    case 215:
      vd(g, 0, B), hs(g, 0, R);
      break;  // ╫
    case 216:
      vs(g, 0, B), hd(g, 0, R);
      break;  // ╪
    case 217:
      vs(g, 0, 9), hs(g, 0, 7);
      break;  // ┘
    case 218:
      hs(g, 6, R), vs(g, 8, B);
      break;   // ┌
    case 219:  // █
      for (int r = 0; r < kRows; ++r) g[r] = 0xFFFF;
      break;
    case 220:  // ▄
      for (int r = 9; r < kRows; ++r) g[r] = 0xFFFF;
      break;
    case 221:  // ▌ columns 0-6, half of the 14-dot advance
      for (int r = 0; r < kRows; ++r) g[r] = 0xFE00;
      break;
    case 222:  // ▐ columns 7-15
      for (int r = 0; r < kRows; ++r) g[r] = 0x01FF;
      break;
    case 223:  // ▀
      for (int r = 0; r < 9; ++r) g[r] = 0xFFFF;
      break;
  }
  return g;
}

// ---------------------------------------------------------------------------------------------
// Glyphs drawn by hand, as 18 rows of '#' and '.', where a rendered outline is poor at this size.

struct Drawn {
  int code;
  const char* rows[kRows];
};

// Symmetric signs are centred on column 6 (odd widths) like the letters; arrows on columns 6-7
// and rows 8-9, the strokes of the line characters.
const Drawn kDrawn[] = {
    {1,  // ☺
     {"", "", "....#####", "..##.....##", ".#.........#", ".#.##...##.#", "#..##...##..#",
      "#...........#", "#...........#", "#..#.....#..#", "#...#...#...#", ".#...###...#",
      ".#.........#", "..##.....##", "....#####", "", "", ""}},
    {2,  // ☻
     {"", "", "....#####", "..#########", ".###########", ".##..###..##", "###..###..###",
      "#############", "#############", "###.#####.###", "####.###.####", ".####...####",
      ".###########", "..#########", "....#####", "", "", ""}},
    {3,  // ♥
     {"", "", "", ".###.....###", "#####...#####", "######.######", "#############",
      "#############", ".###########", "..#########", "...#######", "....#####", ".....###",
      "......#", "", "", "", ""}},
    {4,  // ♦
     {"", "", "", "......#", ".....###", "....#####", "...#######", "..#########", ".###########",
      "..#########", "...#######", "....#####", ".....###", "......#", "", "", "", ""}},
    {5,  // ♣
     {"", "", ".....###", "....#####", "....#####", "....#####", ".###.###.###", "#####.#.#####",
      "#############", "#####.#.#####", ".###..#..###", "......#", ".....###", "...#######", "", "",
      "", ""}},
    {6,  // ♠
     {"", "", "......#", ".....###", "....#####", "...#######", "..#########", ".###########",
      "#############", "#############", ".####.#.####", "......#", ".....###", "...#######", "", "",
      "", ""}},
    {7,  // •
     {"", "", "", "", "", "....###", "...#####", "..#######", "..#######", "..#######", "...#####",
      "....###", "", "", "", "", "", ""}},
    {8,  // ◘ the bullet cut out of a full cell
     {"##############", "##############", "##############", "##############", "##############",
      "#####....#####", "####......####", "####......####", "####......####", "####......####",
      "#####....#####", "##############", "##############", "##############", "##############",
      "##############", "", ""}},
    {9,  // ○
     {"", "", "", "....#####", "..#########", ".####...####", ".###.....###", ".##.......##",
      ".##.......##", ".##.......##", ".###.....###", ".####...####", "..#########", "....#####",
      "", "", "", ""}},
    {10,  // ◙ the circle cut out of a full cell
     {"##############", "##############", "##############", "#####....#####", "###........###",
      "##..........##", "##...####...##", "##..######..##", "##..######..##", "##...####...##",
      "##..........##", "###........###", "#####....#####", "##############", "##############",
      "##############", "", ""}},
    {11,  // ♂
     {"", "", "........#####", "........#####", ".........####", "........##.##", "..####.##..##",
      ".#######", "###..###", "##....##", "##....##", "###..###", ".######", "..####", "", "", "",
      ""}},
    {12,  // ♀
     {"", "....#####", "...#######", "..###...###", "..##.....##", "..##.....##", "..##.....##",
      "..###...###", "...#######", "....#####", ".....###", "..#########", "..#########",
      ".....###", ".....###", "", "", ""}},
    {13,  // ♪
     {"", "", "......##", "......####", "......##.##", "......##..##", "......##...#", "......##",
      "......##", "......##", "......##", "...#####", "..######", ".######", "..####", "", "", ""}},
    {14,  // ♫
     {"", "", "....#########", "....#########", "....##.....##", "....##.....##", "....##.....##",
      "....##.....##", "....##.....##", "....##.....##", "..####...####", ".#####..#####",
      "#####..#####", ".###....###", "", "", "", ""}},
    {15,  // ☼
     {"", "", "......#", "..#...#...#", "...#.....#", ".....###", "....#...#", "...#.....#",
      "####.....####", "...#.....#", "....#...#", ".....###", "...#.....#", "..#...#...#",
      "......#", "", "", ""}},
    {16,  // ►
     {"", "", "", ".##", ".####", ".######", ".########", ".##########", ".############",
      ".##########", ".########", ".######", ".####", ".##", "", "", "", ""}},
    {18,  // ↕
     {"", "......##", ".....####", "....######", "...##.##.##", "..##..##..##", "......##",
      "......##", "......##", "......##", "..##..##..##", "...##.##.##", "....######", ".....####",
      "......##", "", "", ""}},
    {22,  // ▬
     {"", "", "", "", "", "", "", "", "", ".###########", ".###########", ".###########",
      ".###########", ".###########", "", "", "", ""}},
    {23,  // ↨
     {"", "......##", ".....####", "....######", "...##.##.##", "......##", "......##", "......##",
      "......##", "...##.##.##", "....######", ".....####", "......##", "", "..##########",
      "..##########", "", ""}},
    {24,  // ↑
     {"", "", "......##", ".....####", "....######", "...##.##.##", "..##..##..##", ".##...##...##",
      "......##", "......##", "......##", "......##", "......##", "......##", "......##", "", "",
      ""}},
    {28,  // ∟
     {"", "", "", "", "", "", "", "", ".##", ".##", ".##", ".##", ".##", ".###########",
      ".###########", "", "", ""}},
    {127,  // ⌂
     {"", "", "", "......#", ".....###", "....##.##", "...##...##", "..##.....##", ".##.......##",
      ".##.......##", ".##.......##", ".##.......##", ".##.......##", ".###########",
      ".###########", "", "", ""}},
    {126,  // ~
     {"", "", "", "", "", "", "", "", "..###.....##", ".##.###..##", ".##...###", "", "", "", "",
      "", "", ""}},
    {158,  // ₧
     {"", "######", "##...##", "##...##..##", "##...##..##", "######.######", "##.......##",
      "##.......##", "##.......##", "##.......##", "##.......##", "##.......##", "##.......##..#",
      "##........####", "##.........##", "", "", ""}},
    {171,  // ½
     {"", "..##", ".###", "..##.......##", "..##......##", "..##.....##", ".####...##", ".......##",
      "......##", ".....##.####", "....##.##..##", "...##......##", "..##......##", ".##.....##",
      "##.....######", "", "", ""}},
    {172,  // ¼
     {"", "..##", ".###", "..##.......##", "..##......##", "..##.....##", ".####...##", ".......##",
      "......##...##", ".....##...###", "....##...#.##", "...##...#..##", "..##....######",
      ".##........##", "##.........##", "", "", ""}},
    {239,  // ∩
     {"", "", "", "", "....#####", "..#########", ".###.....###", ".##.......##", ".##.......##",
      ".##.......##", ".##.......##", ".##.......##", ".##.......##", ".##.......##",
      ".##.......##", "", "", ""}},
    {240,  // ≡
     {"", "", "", "", ".###########", ".###########", "", "", ".###########", ".###########", "",
      "", ".###########", ".###########", "", "", "", ""}},
    {244,  // ⌠ top half of the integral: runs out through row 17 into the bottom half
     {"........###", ".......##.##", ".......##.##", "......##", "......##", "......##", "......##",
      "......##", "......##", "......##", "......##", "......##", "......##", "......##",
      "......##", "......##", "......##", "......##"}},
    {247,  // ≈
     {"", "", "", "", "", "..###.....##", ".##.###..##", ".##...###", "", "", "..###.....##",
      ".##.###..##", ".##...###", "", "", "", "", ""}},
    {249,  // ∙
     {"", "", "", "", "", "", ".....###", "....#####", "....#####", "....#####", ".....###", "", "",
      "", "", "", "", ""}},
    {252,  // ⁿ
     {"", "", "", "...##.###", "...###..##", "...##...##", "...##...##", "...##...##", "", "", "",
      "", "", "", "", "", "", ""}},
    {253,  // ²
     {"", "....####", "...##..##", ".......##", "......##", ".....##", "....##", "...#######", "",
      "", "", "", "", "", "", "", "", ""}},
    {254,  // ■
     {"", "", "", "", "", "..#########", "..#########", "..#########", "..#########", "..#########",
      "..#########", "..#########", "..#########", "..#########", "", "", "", ""}},
};

Glyph fromRows(const char* const rows[kRows]) {
  Glyph g{};
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < 16 && rows[r][c]; ++c) {
      if (rows[r][c] == '#') set(g, r, c);
    }
  }
  return g;
}

// Glyphs made from others by turning or mirroring them.
Glyph mirrored(const Glyph& g, int span) {  // columns c and span - c change places
  Glyph m{};
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c <= span; ++c) {
      if (dot(g, r, c)) set(m, r, span - c);
    }
  }
  return m;
}
Glyph flipped(const Glyph& g, int span) {  // rows r and span - r change places
  Glyph m{};
  for (int r = 0; r <= span; ++r) m[span - r] = g[r];
  return m;
}
// A quarter turn that takes the top of g to the right: row r becomes column rowToCol - r, column
// c becomes row c + colToRow.
Glyph turnedRight(const Glyph& g, int rowToCol, int colToRow) {
  Glyph m{};
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < 16; ++c) {
      if (dot(g, r, c)) set(m, c + colToRow, rowToCol - r);
    }
  }
  return m;
}

// The capital A is given dot for dot rather than rendered.
constexpr Glyph kCapitalA = {0x0000, 0x0700, 0x0700, 0x0F80, 0x0C80, 0x18C0,
                             0x18C0, 0x1040, 0x3060, 0x3FE0, 0x3FF0, 0x6030,
                             0x6030, 0xC018, 0xC018, 0x0000, 0x0000, 0x0000};

// ---------------------------------------------------------------------------------------------
// Rendering. The font is hinted for monochrome output at 22 x 19 pixels per em (stems two dots
// wide, capitals 14 rows high). The outline is then squeezed vertically where it would leave the
// cell: the part below the baseline into two rows, and a part above row 0 (accents over capitals)
// into the 15 rows above the baseline.
//
// The ink is moved sideways into the columns it is given. A bold or oblique glyph starts in the
// column where its regular glyph starts and ends no further right than the regular glyph or a
// dot before its proportional advance, so that it prints in the regular glyph's place without
// touching its neighbours; an outline too wide for that is hinted again a pixel per em narrower
// until it fits. The regular glyphs are never narrowed.

constexpr int kXPpem = 22;
constexpr int kNarrowestStyledXPpem = 16;

struct Renderer {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  int xPpem = kXPpem;
  int narrowestXPpem;
  int yPpem = 19;
  int descentRows = 2;

  Renderer(const std::string& fontPath, int narrowest) : narrowestXPpem(narrowest) {
    if (FT_Init_FreeType(&library) || FT_New_Face(library, fontPath.c_str(), 0, &face)) {
      std::cerr << "glyphgen: cannot load font " << fontPath << "\n";
      std::exit(1);
    }
  }
  ~Renderer() {
    FT_Done_Face(face);
    FT_Done_FreeType(library);
  }

  // With alignFirst the ink starts in firstCol; without, it is moved only as far as it must.
  Glyph render(char32_t u, int firstCol, int lastCol, bool alignFirst) {
    Glyph g;
    if (!tryRender(u, firstCol, lastCol, alignFirst, narrowestXPpem, &g)) {
      failChar(u, firstCol == 0 && lastCol == 13
                      ? "is wider than 14 dots"
                      : "is wider than the columns of its regular glyph");
    }
    return g;
  }

  // As render, hinted down to `narrowest` pixels per em; false when even that is too wide.
  bool tryRender(char32_t u, int firstCol, int lastCol, bool alignFirst, int narrowest,
                 Glyph* out) {
    for (int x = xPpem; x >= narrowest; --x) {
      if (renderAt(u, x, firstCol, lastCol, alignFirst, out)) return true;
    }
    return false;
  }

  bool has(char32_t u) const { return FT_Get_Char_Index(face, u) != 0; }

  // Every character the font maps to a glyph.
  std::vector<char32_t> characters() const {
    std::vector<char32_t> all;
    FT_UInt index = 0;
    for (FT_ULong u = FT_Get_First_Char(face, &index); index;
         u = FT_Get_Next_Char(face, u, &index)) {
      all.push_back(static_cast<char32_t>(u));
    }
    return all;
  }

  bool renderAt(char32_t u, int x, int firstCol, int lastCol, bool alignFirst, Glyph* out) {
    FT_Set_Pixel_Sizes(face, x, yPpem);
    FT_UInt index = FT_Get_Char_Index(face, u);
    if (!index || FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO)) {
      failChar(u, "is not in the font");
    }
    FT_GlyphSlot slot = face->glyph;
    FT_Outline& outline = slot->outline;
    FT_BBox box;
    FT_Outline_Get_CBox(&outline, &box);
    const long top = kBaseline * 64;
    const long bottom = -descentRows * 64;
    double up = box.yMax > top ? static_cast<double>(top) / box.yMax : 1.0;
    double down = box.yMin < 0 ? 0.5 : 1.0;
    if (box.yMin * down < bottom) down = static_cast<double>(bottom) / box.yMin;
    for (int i = 0; i < outline.n_points; ++i) {
      FT_Pos& y = outline.points[i].y;
      y = static_cast<FT_Pos>(y > 0 ? y * up : y * down);
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO)) {
      failChar(u, "cannot be rendered");
    }
    const FT_Bitmap& bm = slot->bitmap;
    int minCol = 99, maxCol = -1;
    for (unsigned y = 0; y < bm.rows; ++y) {
      for (unsigned x = 0; x < bm.width; ++x) {
        if (bm.buffer[y * bm.pitch + x / 8] & (0x80 >> (x % 8))) {
          int c = slot->bitmap_left + static_cast<int>(x);
          minCol = std::min(minCol, c);
          maxCol = std::max(maxCol, c);
        }
      }
    }
    if (maxCol - minCol > lastCol - firstCol) return false;
    int shift = 0;
    if (alignFirst || minCol < firstCol) shift = firstCol - minCol;
    if (maxCol + shift > lastCol) {
      if (alignFirst) return false;
      shift = lastCol - maxCol;
    }
    Glyph g{};
    for (unsigned y = 0; y < bm.rows; ++y) {
      for (unsigned x = 0; x < bm.width; ++x) {
        if (bm.buffer[y * bm.pitch + x / 8] & (0x80 >> (x % 8))) {
          int row = kBaseline - slot->bitmap_top + static_cast<int>(y);
          int col = slot->bitmap_left + static_cast<int>(x) + shift;
          if (row < 0 || row > kBaseline + descentRows - 1) failChar(u, "leaves the cell");
          set(g, row, col);
        }
      }
    }
    *out = g;
    return true;
  }
};

bool findDrawn(int code, Glyph* out) {
  for (const Drawn& d : kDrawn) {
    if (d.code == code) {
      *out = fromRows(d.rows);
      return true;
    }
  }
  return false;
}

Glyph drawn(int code) {
  Glyph g;
  if (!findDrawn(code, &g)) fail(code, "has no drawing");
  return g;
}

// The glyphs made here rather than rendered: blanks, turned and mirrored copies, line and block
// characters and the dot pictures. False for a glyph that the font renders.
bool madeByHand(int code, Glyph* out) {
  switch (code) {
    case 0:
    case 32:
    case 255:
      *out = Glyph{};
      return true;
    case 17:
      *out = mirrored(drawn(16), 13);  // ◄
      return true;
    case 30:
      *out = flipped(turnedRight(drawn(16), 14, 1), 15);  // ▲
      return true;
    case 31:
      *out = turnedRight(drawn(16), 14, 1);  // ▼
      return true;
    case 25:
      *out = flipped(drawn(24), 16);  // ↓
      return true;
    case 26:
      *out = turnedRight(drawn(24), 14, 2);  // →
      return true;
    case 27:
      *out = mirrored(turnedRight(drawn(24), 14, 2), 12);  // ←
      return true;
    case 29:
      *out = turnedRight(drawn(18), 14, 2);  // ↔
      return true;
    case 245:
      *out = mirrored(flipped(drawn(244), 17), 13);  // ⌡
      return true;
  }
  if (code >= 176 && code <= 223) {
    *out = drawing(code);
    return true;
  }
  return findDrawn(code, out);
}

Glyph makeGlyph(Renderer& renderer, int code) {
  Glyph g;
  if (code == 65) return kCapitalA;
  if (madeByHand(code, &g)) return g;
  return renderer.render(cp437ToUnicode[code], 0, 13, false);
}

// The ink of a glyph as the proportional font measures it: the left shift s and the width w.
void measure(const Glyph& g, int code, int* s, int* w) {
  if (code == 32) {
    *s = 0, *w = 6;
    return;
  }
  if ((code >= 176 && code <= 223) || code == 255) {
    *s = 0, *w = 14;
    return;
  }
  auto column = [&](int c) {
    for (int r = 0; r < kRows; ++r) {
      if (dot(g, r, c)) return true;
    }
    return false;
  };
  int left = 8, right = 7;
  for (int c = 0; c <= 7; ++c) {
    if (column(c)) {
      left = c;
      break;
    }
  }
  for (int c = 13; c >= 8; --c) {
    if (column(c)) {
      right = c;
      break;
    }
  }
  *s = left;
  *w = right - left + 1;
}

int advance(int code, int w) {
  return code >= 176 && code <= 222 ? w : std::min(w + 3, 14);
}

int inkDots(const Glyph& g) {
  int n = 0;
  for (std::uint16_t row : g) n += std::popcount(row);
  return n;
}

// Widens every stroke by a dot to the right where a blank column still stays between it and the
// next stroke, and not past lastCol.
Glyph thickened(const Glyph& g, int lastCol) {
  Glyph t = g;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < lastCol; ++c) {
      bool gapAfter = c + 2 > lastCol || !dot(g, r, c + 2);
      if (dot(g, r, c) && !dot(g, r, c + 1) && gapAfter) set(t, r, c + 1);
    }
  }
  return t;
}

// A glyph of the bold or the oblique form. Line and block characters and the dot pictures are the
// regular ones, so that lines still join and the symbols keep the shapes drawn for this size;
// everything else, the capital A too, is rendered from the form's own font. Where the hinting
// leaves a bold glyph with hardly more ink than the regular one (m, s, z), its strokes are
// widened so that it still reads as bold.
Glyph makeStyledGlyph(Renderer& renderer, int code, const Glyph& regular, bool bold) {
  Glyph g;
  if (madeByHand(code, &g)) return regular;
  int s, w;
  measure(regular, code, &s, &w);
  int last = std::min(13, std::max(s + w - 1, s + advance(code, w) - 2));
  g = renderer.render(cp437ToUnicode[code], s, last, true);
  if (bold && inkDots(g) * 10 < inkDots(regular) * 11) g = thickened(g, last);
  return g;
}

// ---------------------------------------------------------------------------------------------
// Characters beyond code page 437. Every character of the regular face is rendered by the rules
// above, in each form from that form's face; box drawing and block elements (U+2500-259F) are drawn
// as the code page's line characters are, so that all of them join; and a few glyphs are drawn by
// hand where the rendering at this size makes two characters alike that a reader tells apart.

// The arms of the box drawing characters made of light and heavy strokes: their weights up,
// right, down and left (0 none, 1 light, 2 heavy); empty for the dashed, double, arc and
// diagonal characters.
constexpr const char* kArms[128] = {
    "0101", "0202", "1010", "2020", "",     "",     "",     "",      // U+2500
    "",     "",     "",     "",     "0110", "0210", "0120", "0220",  // U+2508
    "0011", "0012", "0021", "0022", "1100", "1200", "2100", "2200",  // U+2510
    "1001", "1002", "2001", "2002", "1110", "1210", "2110", "1120",  // U+2518
    "2120", "2210", "1220", "2220", "1011", "1012", "2011", "1021",  // U+2520
    "2021", "2012", "1022", "2022", "0111", "0112", "0211", "0212",  // U+2528
    "0121", "0122", "0221", "0222", "1101", "1102", "1201", "1202",  // U+2530
    "2101", "2102", "2201", "2202", "1111", "1112", "1211", "1212",  // U+2538
    "2111", "1121", "2121", "2112", "2211", "1122", "1221", "2212",  // U+2540
    "1222", "2122", "2221", "2222", "",     "",     "",     "",      // U+2548
    "",     "",     "",     "",     "",     "",     "",     "",      // U+2550
    "",     "",     "",     "",     "",     "",     "",     "",      // U+2558
    "",     "",     "",     "",     "",     "",     "",     "",      // U+2560
    "",     "",     "",     "",     "",     "",     "",     "",      // U+2568
    "",     "",     "",     "",     "0001", "1000", "0100", "0010",  // U+2570
    "0002", "2000", "0200", "0020", "0201", "1020", "0102", "2010",  // U+2578
};

// The rows of a horizontal stroke and the columns of a vertical one, by weight: light strokes
// are those of the code page's single lines, heavy ones a dot wider on each side.
struct Band {
  int first, last;
};
constexpr Band kRowBand[3] = {{0, -1}, {8, 9}, {7, 10}};
constexpr Band kColumnBand[3] = {{0, -1}, {6, 7}, {5, 8}};

void fill(Glyph& g, int r0, int r1, int c0, int c1) {
  for (int r = r0; r <= r1; ++r) hline(g, r, c0, c1);
}

// Each arm runs from its edge of the cell to the far side of the heaviest stroke across it, or
// to the far side of its own weight's band where nothing crosses it; so └ is the code page's.
Glyph armsDrawing(const char* arms) {
  const int up = arms[0] - '0', right = arms[1] - '0', down = arms[2] - '0', left = arms[3] - '0';
  const int across = std::max(left, right), along = std::max(up, down);
  Glyph g{};
  if (up) {
    fill(g, 0, kRowBand[across ? across : up].last, kColumnBand[up].first, kColumnBand[up].last);
  }
  if (down) {
    fill(g, kRowBand[across ? across : down].first, B, kColumnBand[down].first,
         kColumnBand[down].last);
  }
  if (left) {
    fill(g, kRowBand[left].first, kRowBand[left].last, 0, kColumnBand[along ? along : left].last);
  }
  if (right) {
    fill(g, kRowBand[right].first, kRowBand[right].last, kColumnBand[along ? along : right].first,
         R);
  }
  return g;
}

// Dashed lines: the dots of one period along the stroke, '#' for ink. Horizontal periods are the
// 14-dot advance (columns 14 and 15 repeat 0 and 1, as the next cell does), vertical ones the
// 18 rows, so that dashes keep their rhythm across neighbours.
Glyph dashed(const char* period, bool horizontal, int weight) {
  Glyph g{};
  const int n = static_cast<int>(std::strlen(period));
  const Band band = horizontal ? kRowBand[weight] : kColumnBand[weight];
  for (int i = 0; i < (horizontal ? 16 : kRows); ++i) {
    if (period[i % n] != '#') continue;
    if (horizontal) {
      vline(g, i, band.first, band.last);
    } else {
      hline(g, i, band.first, band.last);
    }
  }
  return g;
}

// ╭, from which the other arcs are turned: the light stroke from the bottom edge bends into the
// light stroke to the right edge.
const char* const kArc[kRows] = {"",
                                 "",
                                 "",
                                 "",
                                 "",
                                 "",
                                 "",
                                 "",
                                 "..........######",
                                 "........########",
                                 ".......###",
                                 "......###",
                                 "......##",
                                 "......##",
                                 "......##",
                                 "......##",
                                 "......##",
                                 "......##"};

// Columns c and 13 - c change places, as the light strokes' columns 6 and 7 do; a stroke that ran
// out to column 0 runs out to column 15.
Glyph mirroredLine(const Glyph& g) {
  Glyph m{};
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c <= 13; ++c) {
      if (dot(g, r, c)) set(m, r, 13 - c);
    }
    if (dot(g, r, 0)) hline(m, r, 14, 15);
  }
  return m;
}

// A diagonal from the bottom left corner of the 14 x 18 cell to the top right one, two dots
// wide, so that diagonals in neighbouring cells run on into each other.
Glyph diagonal(bool rising) {
  Glyph g{};
  for (int r = 0; r < kRows; ++r) {
    const int c = ((rising ? B - r : r) * 13 * 2 + B) / (2 * B);
    hline(g, r, c, c + 1);
  }
  return g;
}

// Eighths of the cell: k of 8 parts of the 18 rows or of the 14-dot advance, rounded.
int eighthRows(int k) {
  return (kRows * k * 2 + 8) / 16;
}
int eighthColumns(int k) {
  return (14 * k * 2 + 8) / 16;
}

// The box drawing and block characters beyond the code page; false for any other character.
bool lineDrawing(char32_t u, Glyph* out) {
  Glyph g{};
  if (u >= 0x2500 && u <= 0x257F && *kArms[u - 0x2500]) {
    *out = armsDrawing(kArms[u - 0x2500]);
    return true;
  }
  switch (u) {
    case 0x2504:  // ┄ ┅
    case 0x2505:
      g = dashed("###..###..###.", true, u == 0x2504 ? 1 : 2);
      break;
    case 0x2506:  // ┆ ┇
    case 0x2507:
      g = dashed(".####..####..####.", false, u == 0x2506 ? 1 : 2);
      break;
    case 0x2508:  // ┈ ┉
    case 0x2509:
      g = dashed("##..##.##..##.", true, u == 0x2508 ? 1 : 2);
      break;
    case 0x250A:  // ┊ ┋
    case 0x250B:
      g = dashed(".###..###.###..###", false, u == 0x250A ? 1 : 2);
      break;
    case 0x254C:  // ╌ ╍
    case 0x254D:
      g = dashed("#####..#####..", true, u == 0x254C ? 1 : 2);
      break;
    case 0x254E:  // ╎ ╏
    case 0x254F:
      g = dashed(".#######..#######.", false, u == 0x254E ? 1 : 2);
      break;
    case 0x256D:  // ╭
      g = fromRows(kArc);
      break;
    case 0x256E:  // ╮
      g = mirroredLine(fromRows(kArc));
      break;
    case 0x256F:  // ╯
      g = flipped(mirroredLine(fromRows(kArc)), B);
      break;
    case 0x2570:  // ╰
      g = flipped(fromRows(kArc), B);
      break;
    case 0x2571:  // ╱
      g = diagonal(true);
      break;
    case 0x2572:  // ╲
      g = diagonal(false);
      break;
    case 0x2573:  // ╳
      g = diagonal(true);
      for (int r = 0; r < kRows; ++r) g[r] |= diagonal(false)[r];
      break;
    case 0x2581:  // ▁ ▂ ▃ ▅ ▆ ▇: the lower k eighths, the full 16 columns as █
    case 0x2582:
    case 0x2583:
    case 0x2585:
    case 0x2586:
    case 0x2587:
      fill(g, kRows - eighthRows(static_cast<int>(u - 0x2580)), B, 0, R);
      break;
    case 0x2589:  // ▉ ▊ ▋ ▍ ▎ ▏: the left k eighths of the advance
    case 0x258A:
    case 0x258B:
    case 0x258D:
    case 0x258E:
    case 0x258F:
      fill(g, 0, B, 0, eighthColumns(static_cast<int>(0x2590 - u)) - 1);
      break;
    case 0x2594:  // ▔ the upper eighth
      fill(g, 0, eighthRows(1) - 1, 0, R);
      break;
    case 0x2595:  // ▕ the right eighth, to column 15 as ▐
      fill(g, 0, B, 14 - eighthColumns(1), R);
      break;
    case 0x2596:  // ▖ ▗ ▘ ▙ ▚ ▛ ▜ ▝ ▞ ▟: quadrants, halves as ▌ ▐ ▀ ▄ divide the cell
    case 0x2597:
    case 0x2598:
    case 0x2599:
    case 0x259A:
    case 0x259B:
    case 0x259C:
    case 0x259D:
    case 0x259E:
    case 0x259F: {
      // Upper left, upper right, lower left, lower right.
      static const char* const kQuadrants[10] = {"0010", "0001", "1000", "1011", "1001",
                                                 "1110", "1101", "0100", "0110", "0111"};
      const char* q = kQuadrants[u - 0x2596];
      if (q[0] == '1') fill(g, 0, 8, 0, 6);
      if (q[1] == '1') fill(g, 0, 8, 7, R);
      if (q[2] == '1') fill(g, 9, B, 0, 6);
      if (q[3] == '1') fill(g, 9, B, 7, R);
      break;
    }
    default:
      return false;
  }
  *out = g;
  return true;
}

// The light lines of the code page, drawn again by the rule of the arms: the rule must make
// them as they are, or the new characters would not join the old.
void checkArmsRule() {
  for (char32_t u :
       {0x2500, 0x2502, 0x250C, 0x2510, 0x2514, 0x2518, 0x251C, 0x2524, 0x252C, 0x2534, 0x253C}) {
    if (armsDrawing(kArms[u - 0x2500]) != drawing(unicodeToCp437(u))) {
      failChar(u, "is drawn by the rule of the arms otherwise than in the code page");
    }
  }
}

// Glyphs drawn by hand beyond the code page, where the rendering makes a character alike to
// another that a reader tells apart from it.
struct DrawnChar {
  char32_t u;
  const char* rows[kRows];
};
const DrawnChar kDrawnChars[] = {
    {0x2012,  // ‒ figure dash: as wide as a digit
     {"", "", "", "", "", "", "", "", "", ".##########", ".##########", "", "", "", "", "", "",
      ""}},
    {0x2013,  // – en dash: shorter than the em dash, longer than the hyphen
     {"", "", "", "", "", "", "", "", "", "..##########", "..##########", "", "", "", "", "", "",
      ""}},
    {0x2014,  // — em dash: the whole advance, so that dashes run on
     {"", "", "", "", "", "", "", "", "", "##############", "##############", "", "", "", "", "",
      "", ""}},
    {0x2015,  // ― horizontal bar, the quotation dash
     {"", "", "", "", "", "", "", "", "", "##############", "##############", "", "", "", "", "",
      "", ""}},
    {0x2713,  // ✓
     {"", "", "", "...........##", "..........##", ".........##", "........###", "........##",
      ".##....###", ".###...##", "..###.###", "...#####", "....###", ".....#", "", "", "", ""}},
    {0x2605,  // ★ centred on column 6 as the symmetric signs are
     {"", "", "......#", "......#", ".....###", ".....###", "....#####", "#############",
      ".###########", "..#########", "...#######", "...#######", "..####.####", "..###...###",
      ".##.......##", "", "", ""}},
    {0x2606,  // ☆ the outline of ★
     {"", "", "......#", "......#", ".....#.#", ".....#.#", "....#...#", "#####...#####",
      ".#.........#", "..#.......#", "...#.....#", "...#.....#", "..#..#.#..#", "..#.#...#.#",
      ".###.....###", "", "", ""}},
    {0x21D2,  // ⇒ the head of →, two strokes for its shaft
     {"", "", "", ".......#", ".......##", "........##", "###########", "############",
      "...........##", "...........##", "############", "###########", "........##", ".......##",
      ".......#", "", "", ""}},
    {0x21D4,  // ⇔
     {"", "", "", "", "....#....#", "...##....##", "..##########", ".############",
      "##..........##", "##..........##", ".############", "..##########", "...##....##",
      "....#....#", "", "", "", ""}},
    {0x2044,  // ⁄ fraction slash: steeper than the solidus, from the capitals' top to the baseline
     {"", "............##", "...........##", "..........##", ".........##", ".........##",
      "........##", ".......##", "......##", ".....##", "....##", "....##", "...##", "..##", ".##",
      "", "", ""}},
    {0x2113,  // ℓ
     {"", "........###", ".......##.##", ".......##.##", "......##..##", "......##.##",
      "......##.##", ".....##.##", ".....####", ".....###", "....###", "...####", "....##",
      "....##....#", ".....#####", "", "", ""}},
    {0x1F2A,  // Ἢ smooth breathing and grave over the capital eta, Ἣ rough: at this size the
              // rendering makes them one
     {"##.#", "##..#.##....##", ".#....##....##", "#.....##....##", "......##....##",
      "......##....##", "......##....##", "......########", "......########", "......##....##",
      "......##....##", "......##....##", "......##....##", "......##....##", "......##....##", "",
      "", ""}},
    {0x1F2B,  // Ἣ
     {".#.#", "#...#.##....##", "##....##....##", "##....##....##", "......##....##",
      "......##....##", "......##....##", "......########", "......########", "......##....##",
      "......##....##", "......##....##", "......##....##", "......##....##", "......##....##", "",
      "", ""}},
    {0x1F9A,  // ᾚ as Ἢ, with the iota below
     {"##.#", "##..#.##....##", ".#....##....##", "#.....##....##", "......##....##",
      "......##....##", "......##....##", "......########", "......########", "......##....##",
      "......##....##", "......##....##", "......##....##", "......##....##", "......##....##",
      ".........#", ".........#", ""}},
    {0x1F9B,  // ᾛ as Ἣ, with the iota below
     {".#.#", "#...#.##....##", "##....##....##", "##....##....##", "......##....##",
      "......##....##", "......##....##", "......########", "......########", "......##....##",
      "......##....##", "......##....##", "......##....##", "......##....##", "......##....##",
      ".........#", ".........#", ""}},
};

bool findDrawnChar(char32_t u, Glyph* out) {
  for (const DrawnChar& d : kDrawnChars) {
    if (d.u == u) {
      *out = fromRows(d.rows);
      return true;
    }
  }
  return false;
}

Glyph drawnChar(char32_t u) {
  Glyph g;
  if (!findDrawnChar(u, &g)) failChar(u, "has no drawing");
  return g;
}

// The glyphs drawn by hand beyond the code page, and the double arrows turned and mirrored from
// them as the code page's arrows are; false for any other character.
bool madeCharByHand(char32_t u, Glyph* out) {
  switch (u) {
    case 0x21D0:
      *out = mirrored(drawnChar(0x21D2), 12);  // ⇐
      return true;
    case 0x21D3:
      *out = turnedRight(drawnChar(0x21D2), 15, 2);  // ⇓
      return true;
    case 0x21D1:
      *out = flipped(turnedRight(drawnChar(0x21D2), 15, 2), 16);  // ⇑
      return true;
    case 0x21D5:
      *out = turnedRight(drawnChar(0x21D4), 15, 1);  // ⇕
      return true;
  }
  return findDrawnChar(u, out);
}

// Ǻ and ǻ, which DejaVu Sans Mono lacks: Å and å in each form, the ring made smaller under an
// acute. The rows above the letter's body, then the rows of Å or å from `from` on.
struct Composed {
  char32_t u;
  int code;  // the code page's letter whose body it takes
  int from;
  const char* top[6];
};
const Composed kComposed[] = {
    {0x01FA, 143, 5, {".......##", "......##", ".....###", "....#...#", ".....###", ""}},
    {0x01FB, 134, 6, {"........##", ".......##", ".....####", "....#....#", ".....####", ""}},
};

const Composed* composed(char32_t u) {
  for (const Composed& c : kComposed) {
    if (c.u == u) return &c;
  }
  return nullptr;
}

Glyph composedGlyph(const Composed& c, const Glyph& letter) {
  Glyph g{};
  for (int r = 0; r < 6; ++r) {
    for (int col = 0; c.top[r][col]; ++col) {
      if (c.top[r][col] == '#') set(g, r, col);
    }
  }
  for (int r = c.from; r < kRows; ++r) g[r] = letter[r];
  return g;
}

// The characters whose glyph takes its forms from another's: the private-use codes that older
// fonts gave the ligatures fi and fl, which WGL4 lists beside them.
char32_t copiedCharacter(char32_t u) {
  return u == 0xF001 ? 0xFB01 : u == 0xF002 ? 0xFB02 : 0;
}

// Characters that are never given a glyph of their own: controls, surrogates, private use (but
// the copies above) and noncharacters.
bool withoutGlyph(char32_t u) {
  return u < 0x20 || (u >= 0x7F && u < 0xA0) || (u >= 0xD800 && u <= 0xDFFF) ||
         (u >= 0xE000 && u <= 0xF8FF && !copiedCharacter(u)) || (u >= 0xFDD0 && u <= 0xFDEF) ||
         (u & 0xFFFE) == 0xFFFE || u >= 0xF0000;
}

// Regular glyphs beyond the code page may be hinted narrower than the code page's, down to this,
// where their outline is wider than the advance (‰, ﬃ, the wide arrows).
constexpr int kNarrowestRegularXPpem = 8;

// The regular glyph of a character beyond the code page.
Glyph makeCharGlyph(Renderer& regular, char32_t u) {
  Glyph g;
  if (lineDrawing(u, &g) || madeCharByHand(u, &g)) return g;
  if (!regular.tryRender(u, 0, 13, false, kNarrowestRegularXPpem, &g)) {
    failChar(u, "is wider than 14 dots");
  }
  return g;
}

// The bold or oblique glyph of a character beyond the code page, by the rules of the code page's
// (makeStyledGlyph): line and block characters and the glyphs drawn by hand are the regular
// ones, and so is a character that the form's face lacks or that it cannot fit into the regular
// glyph's columns even hinted down to kNarrowestRegularXPpem.
Glyph makeStyledCharGlyph(Renderer& face, char32_t u, const Glyph& regular, bool bold) {
  Glyph g;
  if (lineDrawing(u, &g) || madeCharByHand(u, &g) || !face.has(u)) return regular;
  int s, w;
  measure(regular, 0x100, &s, &w);
  const int last = std::min(13, std::max(s + w - 1, s + std::min(w + 3, 14) - 2));
  if (!face.tryRender(u, s, last, true, kNarrowestRegularXPpem, &g)) return regular;
  if (bold && inkDots(g) * 10 < inkDots(regular) * 11) g = thickened(g, last);
  return g;
}

// Every glyph of a form by its character: the code page's and those beyond it.
using CharGlyphs = std::map<char32_t, Glyph>;

// ---------------------------------------------------------------------------------------------
// Output.

std::string artRow(std::uint16_t bits) {
  std::string s;
  for (int c = 0; c < 16; ++c) s += bits & (0x8000u >> c) ? '#' : '.';
  return s;
}

std::string utf8(char32_t u) {
  std::string s;
  if (u < 0x80) {
    s += static_cast<char>(u);
  } else if (u < 0x800) {
    s += static_cast<char>(0xC0 | (u >> 6));
    s += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    s += static_cast<char>(0xE0 | (u >> 12));
    s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (u >> 18));
    s += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (u & 0x3F));
  }
  return s;
}

// A character as the dump names it: its code page code where it has one, its code point, and
// the character itself where it shows.
std::string label(char32_t u) {
  char buf[64];
  const int code = unicodeToCp437(u);
  if (code >= 0 && cp437ToUnicode[code] == u) {
    std::snprintf(buf, sizeof buf, "%d U+%04X", code, static_cast<unsigned>(u));
  } else {
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(u));
  }
  std::string s = buf;
  if (u > 0x20 && u != 0xA0) s += " " + utf8(u);
  return s;
}

// The three forms of the built-in font, each a BDF file of its own in fonts/.
struct Form {
  const char* name;
  const char* font;
  const char* file;
  const char* weight;  // WEIGHT_NAME
  const char* slant;   // SLANT: R upright, O oblique
  bool bold;
};
constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";
const Form kForms[] = {
    {"regular", "DejaVuSansMono.ttf", "tilo-regular.bdf", "Medium", "R", false},
    {"bold", "DejaVuSansMono-Bold.ttf", "tilo-bold.bdf", "Bold", "R", true},
    {"oblique", "DejaVuSansMono-Oblique.ttf", "tilo-oblique.bdf", "Medium", "O", false},
};
constexpr int kFormCount = 3;

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << bytes;
  file.close();
  if (!file) {
    std::cerr << "glyphgen: cannot write " << path << "\n";
    std::exit(1);
  }
}

// The BDF form of the cell: 18 rows of 1/300 inch, 15 of them above the baseline, a 14-dot
// advance for every glyph. Its nominal size is the cell height: 18 pixels, 4.32 points.
constexpr int kAdvance = 14;
constexpr int kResolution = 300;
constexpr int kPointSize = (kRows * 720 + kResolution / 2) / kResolution;  // decipoints
constexpr int kScalableWidth = (kAdvance * 1000 + kRows / 2) / kRows;      // 1/1000 of the size

// The ink of a glyph as a box of cell columns and rows; width and height 0 for a blank glyph.
struct InkBox {
  int left = 0, top = 0, width = 0, height = 0;
};

InkBox inkBox(const Glyph& g) {
  InkBox box;
  std::uint16_t columns = 0;
  int bottom = -1;
  for (int r = kRows - 1; r >= 0; --r) {
    if (!g[r]) continue;
    if (bottom < 0) bottom = r;
    box.top = r;
    columns |= g[r];
  }
  if (bottom < 0) return box;
  box.left = std::countl_zero(columns);
  box.width = 16 - std::countr_zero(columns) - box.left;
  box.height = bottom - box.top + 1;
  return box;
}

// Rows of ink above the baseline in a glyph (CAP_HEIGHT from H, X_HEIGHT from x).
int heightAboveBaseline(const Glyph& g) {
  InkBox box = inkBox(g);
  return box.height ? kBaseline - box.top : 0;
}

// A form as a BDF 2.1 font. Each glyph's ENCODING is its character's Unicode code point, those of
// code page 437 as the code page maps them (cp437ToUnicode: code 0 is 0, codes 1-31 and 127 the
// symbols, 255 U+00A0); its BBX is the box of its ink, placed as in the cell; every glyph
// advances 14 dots.
std::string bdfFont(const CharGlyphs& glyphs, const Form& form) {
  int left = 16, right = 0, top = kRows, bottom = 0;
  for (const auto& [u, g] : glyphs) {
    InkBox box = inkBox(g);
    if (!box.width) continue;
    left = std::min(left, box.left);
    right = std::max(right, box.left + box.width);
    top = std::min(top, box.top);
    bottom = std::max(bottom, box.top + box.height);
  }
  std::ostringstream out;
  char line[160];
  out << "STARTFONT 2.1\n"
      << "COMMENT The built-in font of TILO, " << form.name << " form: " << glyphs.size()
      << " characters, code page 437 and all\n"
         "COMMENT that DejaVu Sans Mono has, in a cell of 14 x 18 dots of 1/300 inch, the "
         "baseline\n"
         "COMMENT 15 rows down. Each glyph is encoded by its Unicode character; line and block\n"
         "COMMENT characters run over the cell's 14 columns to the edges of 16, so that "
         "neighbours\n"
         "COMMENT join. Letters and signs are rendered from DejaVu Sans Mono, line, block and\n"
         "COMMENT symbol characters drawn.\n"
         "COMMENT Made by tools/glyphgen.cc (see tools/README.md): rerun it, do not edit here.\n";
  std::snprintf(line, sizeof line, "FONT -TILO-TILO-%s-%s-Normal--%d-%d-%d-%d-M-%d-ISO10646-1\n",
                form.weight, form.slant, kRows, kPointSize, kResolution, kResolution,
                kAdvance * 10);
  out << line;
  out << "SIZE " << kPointSize / 10 << " " << kResolution << " " << kResolution << "\n";
  out << "FONTBOUNDINGBOX " << right - left << " " << bottom - top << " " << left << " "
      << kBaseline - bottom << "\n";
  const std::vector<std::pair<std::string, std::string>> properties = {
      {"FOUNDRY", "\"TILO\""},
      {"FAMILY_NAME", "\"TILO\""},
      {"WEIGHT_NAME", std::string("\"") + form.weight + "\""},
      {"SLANT", std::string("\"") + form.slant + "\""},
      {"SETWIDTH_NAME", "\"Normal\""},
      {"ADD_STYLE_NAME", "\"\""},
      {"PIXEL_SIZE", std::to_string(kRows)},
      {"POINT_SIZE", std::to_string(kPointSize)},
      {"RESOLUTION_X", std::to_string(kResolution)},
      {"RESOLUTION_Y", std::to_string(kResolution)},
      {"SPACING", "\"M\""},
      {"AVERAGE_WIDTH", std::to_string(kAdvance * 10)},
      {"CHARSET_REGISTRY", "\"ISO10646\""},
      {"CHARSET_ENCODING", "\"1\""},
      {"FONT_ASCENT", std::to_string(kBaseline)},
      {"FONT_DESCENT", std::to_string(kRows - kBaseline)},
      {"CAP_HEIGHT", std::to_string(heightAboveBaseline(glyphs.at('H')))},
      {"X_HEIGHT", std::to_string(heightAboveBaseline(glyphs.at('x')))},
  };
  out << "STARTPROPERTIES " << properties.size() << "\n";
  for (const auto& [name, value] : properties) out << name << " " << value << "\n";
  out << "ENDPROPERTIES\n"
      << "CHARS " << glyphs.size() << "\n";
  for (const auto& [character, g] : glyphs) {
    const InkBox box = inkBox(g);
    const unsigned u = character;
    std::snprintf(line, sizeof line,
                  "STARTCHAR uni%04X\nENCODING %u\nSWIDTH %d 0\nDWIDTH %d 0\nBBX %d %d %d %d\n"
                  "BITMAP\n",
                  u, u, kScalableWidth, kAdvance, box.width, box.height, box.left,
                  box.height ? kBaseline - box.top - box.height : 0);
    out << line;
    const int digits = (box.width + 7) / 8 * 2;
    for (int r = box.top; r < box.top + box.height; ++r) {
      const unsigned bits = static_cast<std::uint16_t>(g[r] << box.left);
      std::snprintf(line, sizeof line, "%04X", bits);
      out << std::string(line, digits) << "\n";
    }
    out << "ENDCHAR\n";
  }
  out << "ENDFONT\n";
  return out.str();
}

// Reads a BDF font back through FreeType's own BDF driver and checks that every glyph comes out
// where it was made, with the 14-dot advance: what the file means to font software is what the
// build makes of it.
void checkWithFreeType(const std::string& bdf, const CharGlyphs& glyphs, const Form& form) {
  auto wrong = [&](const std::string& what) {
    std::cerr << "glyphgen: FreeType reads the " << form.name << " BDF font differently: " << what
              << "\n";
    std::exit(1);
  };
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) ||
      FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bdf.data()),
                         static_cast<FT_Long>(bdf.size()), 0, &face)) {
    wrong("it does not load");
  }
  if (face->num_fixed_sizes != 1 || face->available_sizes[0].height != kRows ||
      FT_Select_Size(face, 0) || face->size->metrics.ascender != kBaseline * 64 ||
      face->size->metrics.descender != (kBaseline - kRows) * 64) {
    wrong("not a cell of 18 rows with 15 above the baseline");
  }
  std::size_t mapped = 0;
  FT_UInt mappedIndex = 0;
  for (FT_ULong u = FT_Get_First_Char(face, &mappedIndex); mappedIndex;
       u = FT_Get_Next_Char(face, u, &mappedIndex)) {
    ++mapped;
  }
  if (mapped != glyphs.size()) wrong("it has other characters");
  for (const auto& [u, glyph] : glyphs) {
    const std::string where = label(u);
    FT_UInt index = FT_Get_Char_Index(face, u);
    if (!index || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT)) wrong(where + " has no glyph");
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP || slot->advance.x != kAdvance * 64) {
      wrong(where + " does not advance 14 dots");
    }
    Glyph read{};
    for (unsigned y = 0; y < bm.rows; ++y) {
      for (unsigned x = 0; x < bm.width; ++x) {
        if (bm.buffer[y * bm.pitch + x / 8] & (0x80 >> (x % 8))) {
          int row = kBaseline - slot->bitmap_top + static_cast<int>(y);
          int col = slot->bitmap_left + static_cast<int>(x);
          if (row < 0 || row >= kRows || col < 0 || col >= 16) wrong(where + " leaves the cell");
          set(read, row, col);
        }
      }
    }
    if (read != glyph) wrong(where + " has other dots");
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

void writeFont(const CharGlyphs& glyphs, const Form& form, const std::string& path) {
  const std::string bdf = bdfFont(glyphs, form);
  checkWithFreeType(bdf, glyphs, form);
  writeFile(path, bdf);
}

int displayWidth(const std::string& s) {
  int n = 0;
  for (unsigned char ch : s) n += (ch & 0xC0) != 0x80;
  return n;
}

// Eight glyphs side by side, the baseline row drawn with '_' where it is empty: those of the
// characters from `first` to `last` that the form has.
void dump(const CharGlyphs& glyphs, char32_t first, char32_t last, bool byCode) {
  std::vector<char32_t> shown;
  for (auto it = glyphs.lower_bound(first); it != glyphs.end() && it->first <= last; ++it) {
    shown.push_back(it->first);
  }
  for (std::size_t start = 0; start < shown.size(); start += 8) {
    const std::size_t end = std::min(shown.size(), start + 8);
    for (std::size_t i = start; i < end; ++i) {
      std::string l = byCode ? label(cp437ToUnicode[shown[i]]) : label(shown[i]);
      std::cout << l << std::string(std::max(1, 18 - displayWidth(l)), ' ');
    }
    std::cout << "\n";
    for (int r = 0; r < kRows; ++r) {
      for (std::size_t i = start; i < end; ++i) {
        std::string a = artRow(glyphs.at(shown[i])[r]);
        if (r == kBaseline) {
          for (char& ch : a) ch = ch == '.' ? '_' : ch;
        }
        std::cout << a << "  ";
      }
      std::cout << "\n";
    }
    std::cout << "\n";
  }
}

// ---------------------------------------------------------------------------------------------
// The small user soft font: codes 32-126 of these glyphs as a proportional portrait font, in the
// PCL soft font download format. Each character's bitmap is its measured ink, 18 rows high.

constexpr int kFirstSmall = 32;
constexpr int kLastSmall = 126;
constexpr int kSmallPitch = 48;       // quarter dots: 12 dots, 25 characters per inch
constexpr int kSmallCellHeight = 20;  // dots
constexpr int kSmallBaseline = 16;    // dots from the top of the cell to the baseline

void put16(std::string& s, int v) {
  s += static_cast<char>((v >> 8) & 0xFF);
  s += static_cast<char>(v & 0xFF);
}

std::string smallFont(const std::vector<Glyph>& glyphs) {
  std::string d(64, '\0');
  auto at16 = [&](int offset, int v) {
    d[offset] = static_cast<char>((v >> 8) & 0xFF);
    d[offset + 1] = static_cast<char>(v & 0xFF);
  };
  at16(0, 64);                     // descriptor size
  d[2] = 0;                        // format: bitmap
  d[3] = 0;                        // font type: 7-bit, codes 32-127
  at16(6, kSmallBaseline);         // baseline distance
  at16(8, 14);                     // cell width
  at16(10, kSmallCellHeight);      // cell height
  d[12] = 0;                       // portrait
  d[13] = 1;                       // proportional
  at16(14, 341);                   // symbol set 10U
  at16(16, kSmallPitch);           // pitch
  at16(18, kSmallCellHeight * 4);  // height, quarter dots
  d[23] = 0;                       // upright
  d[24] = 0;                       // medium
  d[25] = 3;                       // typeface
  d[30] = static_cast<char>(-4);   // underline distance
  d[31] = 3;                       // underline height
  std::memcpy(&d[48], "TILO Small Prop", 15);

  std::string file = "\x1b)s64W" + d;
  for (int code = kFirstSmall; code <= kLastSmall; ++code) {
    int s, w;
    measure(glyphs[code], code, &s, &w);
    int bytesPerRow = (w + 7) / 8;
    std::string c;
    c += static_cast<char>(4);   // format
    c += static_cast<char>(0);   // continuation
    c += static_cast<char>(14);  // descriptor size
    c += static_cast<char>(1);   // bitmap
    c += static_cast<char>(0);   // portrait
    c += static_cast<char>(0);
    put16(c, 0);                     // left offset
    put16(c, kBaseline);             // top offset: rows above the baseline
    put16(c, w);                     // character width
    put16(c, kRows);                 // character height
    put16(c, 4 * advance(code, w));  // delta X, quarter dots
    const std::uint16_t mask = w ? static_cast<std::uint16_t>(0xFFFF0000u >> w) : 0;
    for (int r = 0; r < kRows; ++r) {
      std::uint16_t bits = glyphs[code][r];
      bits = static_cast<std::uint16_t>((bits << s) | (bits >> ((16 - s) % 16))) & mask;
      c += static_cast<char>(bits >> 8);
      if (bytesPerRow == 2) c += static_cast<char>(bits & 0xFF);
    }
    file += "\x1b*c" + std::to_string(code) + "E\x1b(s" + std::to_string(c.size()) + "W" + c;
  }
  return file;
}

void printSmallFontWidths(const std::vector<Glyph>& glyphs) {
  std::cout << "small font: pitch " << kSmallPitch << " quarter dots, cell height "
            << kSmallCellHeight << ", codes " << kFirstSmall << "-" << kLastSmall << "\n";
  for (int code = kFirstSmall; code <= kLastSmall; ++code) {
    int s, w;
    measure(glyphs[code], code, &s, &w);
    std::cout << "  " << code << " '" << static_cast<char>(code) << "' width " << w << " advance "
              << advance(code, w) << "\n";
  }
}

// The characters beyond the code page that the forms have: every character of the regular face,
// the box drawing and block elements, the glyphs drawn by hand, composed and copied. (The bold and
// the oblique face have one character each that the regular lacks, U+27BF and U+1D3D; the bold
// one draws an arrow for its loop.)
std::vector<char32_t> charactersBeyondCodePage(const Renderer& regular) {
  std::vector<char32_t> all = regular.characters();
  for (char32_t u = 0x2500; u <= 0x259F; ++u) all.push_back(u);
  for (const Composed& c : kComposed) all.push_back(c.u);
  for (const DrawnChar& d : kDrawnChars) all.push_back(d.u);
  all.push_back(0xF001);
  all.push_back(0xF002);
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  std::erase_if(all, [](char32_t u) {
    const int code = unicodeToCp437(u);
    return withoutGlyph(u) || (code >= 0 && cp437ToUnicode[code] == u);
  });
  return all;
}

// A character given on the command line: a decimal code page 437 code, or U+ and hex digits.
bool parseCharacter(const char* arg, char32_t* out, bool* unicode) {
  char* end = nullptr;
  if ((arg[0] == 'U' || arg[0] == 'u') && arg[1] == '+') {
    *out = static_cast<char32_t>(std::strtoul(arg + 2, &end, 16));
    *unicode = true;
    return end != arg + 2 && !*end && *out <= 0x10FFFF;
  }
  const unsigned long code = std::strtoul(arg, &end, 10);
  *out = static_cast<char32_t>(code);
  *unicode = false;
  return end != arg && !*end && code < 256;
}

}  // namespace

int main(int argc, char** argv) {
  std::string fonts[kFormCount];
  for (int f = 0; f < kFormCount; ++f) fonts[f] = std::string(kFontDir) + kForms[f].font;
  std::string repo, outDir;
  int dumpForm = 0;
  bool showDump = false, showWidths = false, dumpUnicode = false;
  char32_t first = 0, last = 255;
  auto formNamed = [](const std::string& name) {
    for (int f = 0; f < kFormCount; ++f) {
      if (name == kForms[f].name) return f;
    }
    return -1;
  };
  bool usage = false;
  for (int i = 1; i < argc && !usage; ++i) {
    std::string a = argv[i];
    bool hasValue = i + 1 < argc;
    if (a == "--font" && hasValue) {
      fonts[0] = argv[++i];
    } else if (a == "--bold-font" && hasValue) {
      fonts[1] = argv[++i];
    } else if (a == "--oblique-font" && hasValue) {
      fonts[2] = argv[++i];
    } else if (a == "--form" && hasValue && formNamed(argv[i + 1]) >= 0) {
      dumpForm = formNamed(argv[++i]);
    } else if (a == "--out" && hasValue) {
      outDir = argv[++i];
    } else if (a == "--dump") {
      showDump = true;
      bool firstUnicode = false, lastUnicode = false;
      if (i + 2 < argc && argv[i + 1][0] != '-') {
        usage = !parseCharacter(argv[i + 1], &first, &firstUnicode) ||
                !parseCharacter(argv[i + 2], &last, &lastUnicode) || firstUnicode != lastUnicode;
        dumpUnicode = firstUnicode;
        i += 2;
      }
    } else if (a == "--widths") {
      showWidths = true;
    } else if (repo.empty() && a[0] != '-') {
      repo = a;
    } else {
      usage = true;
    }
  }
  if (usage) {
    std::cerr << "usage: glyphgen [--font FILE] [--bold-font FILE] [--oblique-font FILE]\n"
                 "                [--dump [FIRST LAST]] [--form regular|bold|oblique] [--widths]\n"
                 "                [--out DIR] [REPO]\n"
                 "FIRST and LAST are code page 437 codes (0-255) or characters (U+2500)\n";
    return 2;
  }
  Renderer regularFace(fonts[0], kXPpem);
  Renderer boldFace(fonts[1], kNarrowestStyledXPpem);
  Renderer obliqueFace(fonts[2], kNarrowestStyledXPpem);
  Renderer* const faces[kFormCount] = {&regularFace, &boldFace, &obliqueFace};
  checkArmsRule();

  // The code page's glyphs, by code.
  std::vector<Glyph> glyphs[kFormCount];
  glyphs[0].resize(256);
  for (int code = 0; code < 256; ++code) glyphs[0][code] = makeGlyph(regularFace, code);
  for (int f = 1; f < kFormCount; ++f) {
    glyphs[f].resize(256);
    for (int code = 0; code < 256; ++code) {
      glyphs[f][code] = makeStyledGlyph(*faces[f], code, glyphs[0][code], kForms[f].bold);
    }
  }
  // Every glyph by its character: the code page's, then those beyond it.
  CharGlyphs chars[kFormCount];
  for (int f = 0; f < kFormCount; ++f) {
    for (int code = 0; code < 256; ++code) chars[f][cp437ToUnicode[code]] = glyphs[f][code];
  }
  const std::vector<char32_t> beyond = charactersBeyondCodePage(regularFace);
  for (char32_t u : beyond) {
    if (copiedCharacter(u)) continue;
    if (const Composed* c = composed(u)) {
      for (int f = 0; f < kFormCount; ++f) chars[f][u] = composedGlyph(*c, glyphs[f][c->code]);
      continue;
    }
    chars[0][u] = makeCharGlyph(regularFace, u);
    for (int f = 1; f < kFormCount; ++f) {
      chars[f][u] = makeStyledCharGlyph(*faces[f], u, chars[0][u], kForms[f].bold);
    }
  }
  for (char32_t u : beyond) {
    if (!copiedCharacter(u)) continue;
    for (CharGlyphs& form : chars) form[u] = form.at(copiedCharacter(u));
  }

  if (showDump) {
    CharGlyphs shown;
    if (dumpUnicode) {
      shown = chars[dumpForm];
    } else {  // the code page's glyphs in the order of their codes, under their codes' numbers
      for (char32_t code = first; code <= last; ++code) shown[code] = glyphs[dumpForm][code];
    }
    dump(shown, first, last, !dumpUnicode);
  }
  if (showWidths) printSmallFontWidths(glyphs[0]);
  // A repository gets each file in its place; --out puts them all side by side in one folder.
  if (!repo.empty()) {
    for (int f = 0; f < kFormCount; ++f) {
      writeFont(chars[f], kForms[f], repo + "/fonts/" + kForms[f].file);
    }
    writeFile(repo + "/tests/data/tilo-small.sfp", smallFont(glyphs[0]));
  }
  if (!outDir.empty()) {
    for (int f = 0; f < kFormCount; ++f) {
      writeFont(chars[f], kForms[f], outDir + "/" + kForms[f].file);
    }
    writeFile(outDir + "/tilo-small.sfp", smallFont(glyphs[0]));
  }
  return 0;
}
