// A command is Esc, a parameter character, an optional group character, then value fields each
// closed by a letter (lower case: the command goes on; upper case: it ends). Commands that carry
// binary data announce its length in their value; what the interpreter does not know it skips
// with its parameters and data. Values are clamped where they are read, so a wild number can
// move nothing far outside the page and size nothing beyond it.
#include "render/interpreter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "render/render.h"

namespace {

constexpr long long kDot = kUnitsPerDot;
constexpr long long kDecipoint = 10;              // 7200 / 720
constexpr long long kCursorLimit = 40000 * kDot;  // well beyond the longest paper
constexpr long long kSizeLimit = 32767 * kDot;    // the largest rectangle side a printer takes
constexpr std::size_t kKeepHeader = 1024;         // descriptor bytes kept; the rest is skipped
constexpr std::size_t kKeepCharacter = 65536;     // character bytes kept; the rest is skipped
constexpr int kMaxBitmapSide = 4200;              // dots: the longest paper side
constexpr std::size_t kCursorStackDepth = 20;
constexpr int kDefaultVmi = 50 * kDot;  // 6 lines per inch

// Paper by its page size code: sizes in dots and points, and where a PCL 5 printer puts the
// logical page: its distance from the paper's left edge and its width, portrait and landscape.
struct Paper {
  int code;
  int width, height;
  double widthPt, heightPt;
  int portraitOffset, portraitWidth, landscapeOffset, landscapeWidth;
};
constexpr Paper kPapers[] = {
    {1, 2175, 3150, 522, 756, 75, 2025, 60, 3030},             // Executive
    {2, 2550, 3300, 612, 792, 75, 2400, 60, 3180},             // Letter
    {3, 2550, 4200, 612, 1008, 75, 2400, 60, 4080},            // Legal
    {26, 2480, 3508, 595.2756, 841.8898, 71, 2338, 59, 3389},  // A4
};

const Paper* findPaper(int code) {
  for (const Paper& p : kPapers) {
    if (p.code == code) return &p;
  }
  return nullptr;
}

enum Cmd : std::uint8_t {
  kNone,
  kCursorXDots,
  kCursorYDots,
  kCursorXDeci,
  kCursorYDeci,
  kCursorColumn,
  kCursorRow,
  kPushPop,
  kRectWidthDots,
  kRectHeightDots,
  kRectWidthDeci,
  kRectHeightDeci,
  kShadeLevel,
  kFillRect,
  kFontId,
  kCharCode,
  kFontControl,
  kFontHeaderData,
  kCharacterData,
  kTransparent,
  kUnderlineOn,
  kUnderlineOff,
  kOrientation,
  kPaperSize,
  kTopMargin,
  kVmi,
  kLinesPerInch,
  kHmi,
  kDuplex,
  kSide,
  kCopies,
  kSelectId,
  kSpacing,
  kPitch,
  kHeight,
  kStyle,
  kWeight,
  kTypeface,
  kUel,
  kEnterHpgl,
  kEnterPcl,
};

struct CmdEntry {
  char lead, group, letter;
  Cmd cmd;
};
constexpr CmdEntry kCommands[] = {
    {'*', 'p', 'X', kCursorXDots},
    {'*', 'p', 'Y', kCursorYDots},
    {'&', 'a', 'H', kCursorXDeci},
    {'&', 'a', 'V', kCursorYDeci},
    {'&', 'a', 'C', kCursorColumn},
    {'&', 'a', 'R', kCursorRow},
    {'&', 'f', 'S', kPushPop},
    {'*', 'c', 'A', kRectWidthDots},
    {'*', 'c', 'B', kRectHeightDots},
    {'*', 'c', 'H', kRectWidthDeci},
    {'*', 'c', 'V', kRectHeightDeci},
    {'*', 'c', 'G', kShadeLevel},
    {'*', 'c', 'P', kFillRect},
    {'*', 'c', 'D', kFontId},
    {'*', 'c', 'E', kCharCode},
    {'*', 'c', 'F', kFontControl},
    {')', 's', 'W', kFontHeaderData},
    {'(', 's', 'W', kCharacterData},
    {'&', 'p', 'X', kTransparent},
    {'&', 'd', 'D', kUnderlineOn},
    {'&', 'd', '@', kUnderlineOff},
    {'&', 'l', 'O', kOrientation},
    {'&', 'l', 'A', kPaperSize},
    {'&', 'l', 'E', kTopMargin},
    {'&', 'l', 'C', kVmi},
    {'&', 'l', 'D', kLinesPerInch},
    {'&', 'k', 'H', kHmi},
    {'&', 'l', 'S', kDuplex},
    {'&', 'a', 'G', kSide},
    {'&', 'l', 'X', kCopies},
    {'(', 0, 'X', kSelectId},
    {')', 0, 'X', kSelectId},
    {'(', 's', 'P', kSpacing},
    {')', 's', 'P', kSpacing},
    {'(', 's', 'H', kPitch},
    {')', 's', 'H', kPitch},
    {'(', 's', 'V', kHeight},
    {')', 's', 'V', kHeight},
    {'(', 's', 'S', kStyle},
    {')', 's', 'S', kStyle},
    {'(', 's', 'B', kWeight},
    {')', 's', 'B', kWeight},
    {'(', 's', 'T', kTypeface},
    {')', 's', 'T', kTypeface},
    {'%', 0, 'X', kUel},
    {'%', 0, 'B', kEnterHpgl},
    {'%', 0, 'A', kEnterPcl},
};

// Lead 0x21-0x2F, group none or 0x60-0x7E, final letter 0x40-0x5E.
constexpr int kLeads = 15, kGroups = 32, kLetters = 31;
constexpr int slot(int lead, int group, int letter) {
  return ((lead - 0x21) * kGroups + (group ? group - 0x5F : 0)) * kLetters + (letter - 0x40);
}
const auto kCommandTable = [] {
  std::array<Cmd, kLeads * kGroups * kLetters> table{};
  for (const CmdEntry& e : kCommands) table[slot(e.lead, e.group, e.letter)] = e.cmd;
  return table;
}();

int get16(const std::uint8_t* p) {
  return p[0] << 8 | p[1];
}
int signed16(const std::uint8_t* p) {
  return static_cast<std::int16_t>(get16(p));
}

bool printableIn(int fontType, int code) {
  const bool control = code == 0 || (code >= 7 && code <= 15) || code == 27;
  switch (fontType) {
    case 0:
      return code >= 32 && code <= 127;
    case 1:
      return (code >= 32 && code <= 127) || code >= 160;
    default:
      return !control;
  }
}

long long clampLL(long long v, long long low, long long high) {
  return v < low ? low : v > high ? high : v;
}

}  // namespace

PclInterpreter::PclInterpreter(GlyphStore& store, Canvas& canvas) : store_(store), canvas_(canvas) {
  data_.reserve(kKeepCharacter);
  cursorStack_.reserve(kCursorStackDepth);
  reset();
}

// ---- Parsing ----

void PclInterpreter::feed(const unsigned char* p, std::size_t n) {
  std::size_t i = 0;
  while (i < n) {
    if (parse_ == Parse::Text && !hpgl_) {
      // The hot path: a stretch of text up to the next escape or control.
      std::size_t j = i;
      while (j < n && p[j] >= 32) ++j;
      if (j > i) {
        printableRun(p + i, j - i);
        i = j;
        continue;
      }
      textByte(p[i++]);
      continue;
    }
    if (parse_ == Parse::Data) {
      const std::size_t take =
          static_cast<std::size_t>(std::min<long long>(dataLeft_, static_cast<long long>(n - i)));
      if (dataUse_ == DataUse::Transparent) {
        for (std::size_t k = 0; k < take; ++k) {
          if (fontDirty_) resolveFont();
          printCode(p[i + k]);
        }
      } else if (dataUse_ != DataUse::Skip) {
        const std::size_t keep = dataUse_ == DataUse::FontHeader ? kKeepHeader : kKeepCharacter;
        const std::size_t room = keep > data_.size() ? keep - data_.size() : 0;
        data_.insert(data_.end(), p + i, p + i + std::min(room, take));
      }
      i += take;
      dataLeft_ -= static_cast<long long>(take);
      if (dataLeft_ == 0) dataDone();
      continue;
    }
    const unsigned char c = p[i++];
    switch (parse_) {
      case Parse::Text:  // HP-GL/2: only an escape is looked at
        if (c == 27) parse_ = Parse::Escape;
        break;
      case Parse::Pjl:
        if (c == '@') {
          parse_ = Parse::PjlLine;
        } else if (c != '\r' && c != '\n' && c != ' ' && c != '\t') {
          parse_ = Parse::Text;
          --i;
        }
        break;
      case Parse::PjlLine:
        if (c == '\n') parse_ = Parse::Pjl;
        if (c == 27) parse_ = Parse::Escape;
        break;
      default:
        escapeByte(c);
        if (parse_ == Parse::Text && reprocess_) {
          reprocess_ = false;
          --i;
        }
        break;
    }
  }
}

void PclInterpreter::printableRun(const unsigned char* p, std::size_t n) {
  if (fontDirty_) resolveFont();
  for (std::size_t k = 0; k < n; ++k) {
    if (active_.printable[p[k]]) printCode(p[k]);
  }
}

void PclInterpreter::textByte(unsigned char c) {
  switch (c) {
    case 27:
      parse_ = Parse::Escape;
      break;
    case '\r':
      carriageReturn();
      break;
    case '\n':
      lineFeed();
      break;
    case '\f':
      ejectPage(true);
      break;
    case '\b':
      closeUnderline();
      x_ = std::max(0LL, x_ - lastAdvance_);
      break;
    case '\t': {
      closeUnderline();
      const long long stop = 8 * std::max(hmi_, kDot);
      moveTo((x_ / stop + 1) * stop, y_);
      break;
    }
    case 14:
    case 15:
      useSecondary_ = c == 14;
      fontDirty_ = true;
      break;
    default:
      if (fontDirty_) resolveFont();
      if (active_.printable[c]) printCode(c);
      break;
  }
}

void PclInterpreter::escapeByte(unsigned char c) {
  switch (parse_) {
    case Parse::Escape:
      if (c >= 0x30 && c <= 0x7E) {
        parse_ = Parse::Text;
        twoCharacter(c);
      } else if (c >= 0x21 && c <= 0x2F) {
        lead_ = c;
        group_ = 0;
        parse_ = Parse::Group;
      } else {
        // A lone escape: it is dropped and the byte taken as it comes.
        parse_ = Parse::Text;
        reprocess_ = true;
      }
      return;
    case Parse::Group:
      parse_ = Parse::Value;
      negative_ = relative_ = digits_ = fraction_ = false;
      value_ = 0;
      scale_ = 1;
      if (c >= 0x60 && c <= 0x7E) {
        group_ = c;
        return;
      }
      break;  // no group character: c starts the value
    default:
      break;
  }
  // Parse::Value
  if (c >= '0' && c <= '9') {
    digits_ = true;
    if (!fraction_) {
      if (value_ < 1e9) value_ = value_ * 10 + (c - '0');
    } else if (scale_ > 1e-6) {
      scale_ /= 10;
      value_ += (c - '0') * scale_;
    }
  } else if ((c == '+' || c == '-') && !digits_ && !fraction_ && !relative_) {
    relative_ = true;
    negative_ = c == '-';
  } else if (c == '.' && !fraction_) {
    fraction_ = true;
  } else if (c >= 0x60 && c <= 0x7E) {
    endParameter(static_cast<unsigned char>(c - 0x20));
    if (parse_ == Parse::Value) {
      negative_ = relative_ = digits_ = fraction_ = false;
      value_ = 0;
      scale_ = 1;
    }
  } else if (c >= 0x40 && c <= 0x5E) {
    parse_ = Parse::Text;
    endParameter(c);
  } else {
    // Not part of a command: the command ends and the byte is text again.
    parse_ = Parse::Text;
    reprocess_ = true;
  }
}

void PclInterpreter::endParameter(unsigned char letter) {
  const bool continues = parse_ == Parse::Value;
  if ((letter == 'W') || (lead_ == '&' && group_ == 'p' && letter == 'X')) {
    // Binary data follows: as many bytes as the value says.
    const double count = negative_ ? 0 : value_;
    dataLeft_ = static_cast<long long>(std::min(count, 2e9));
    data_.clear();
    const Cmd cmd = kCommandTable[slot(lead_, group_, letter)];
    dataUse_ = cmd == kFontHeaderData  ? DataUse::FontHeader
               : cmd == kCharacterData ? DataUse::Character
               : cmd == kTransparent   ? DataUse::Transparent
                                       : DataUse::Skip;
    resumeValue_ = continues;
    if (dataLeft_ > 0) {
      parse_ = Parse::Data;
    } else {
      dataDone();
    }
    return;
  }
  command(lead_, group_, letter);
}

void PclInterpreter::dataDone() {
  if (dataUse_ == DataUse::FontHeader) fontHeader();
  if (dataUse_ == DataUse::Character) characterData();
  data_.clear();
  if (resumeValue_) {
    parse_ = Parse::Value;
    negative_ = relative_ = digits_ = fraction_ = false;
    value_ = 0;
    scale_ = 1;
  } else {
    parse_ = Parse::Text;
  }
}

void PclInterpreter::command(unsigned char lead, unsigned char group, unsigned char letter) {
  const double v = negative_ ? -value_ : value_;
  const long long iv = static_cast<long long>(std::llround(std::clamp(v, -2e9, 2e9)));
  const Cmd cmd = kCommandTable[slot(lead, group, letter)];
  const bool secondary = lead == ')';
  Selection& sel = secondary ? secondary_ : primary_;
  switch (cmd) {
    case kNone:
      if ((lead == '(' || lead == ')') && group == 0 && letter != '@') {
        // A symbol set: number and letter, "10U" is 341.
        sel.want.symbolSet = static_cast<int>(clampLL(iv, 0, 1023)) * 32 + letter - 64;
        sel.byId = -1;
        selectionChanged(secondary);
      }
      break;
    case kCursorXDots:
      moveTo(relative_ ? x_ + static_cast<long long>(v * kDot) : static_cast<long long>(v * kDot),
             y_);
      break;
    case kCursorYDots:
      moveTo(x_, relative_ ? y_ + static_cast<long long>(v * kDot)
                           : topMargin_ + static_cast<long long>(v * kDot));
      break;
    case kCursorXDeci:
      moveTo(relative_ ? x_ + static_cast<long long>(v * kDecipoint)
                       : static_cast<long long>(v * kDecipoint),
             y_);
      break;
    case kCursorYDeci:
      moveTo(x_, relative_ ? y_ + static_cast<long long>(v * kDecipoint)
                           : topMargin_ + static_cast<long long>(v * kDecipoint));
      break;
    case kCursorColumn:
      moveTo(relative_ ? x_ + static_cast<long long>(v * hmi_) : static_cast<long long>(v * hmi_),
             y_);
      break;
    case kCursorRow:
      moveTo(x_, relative_ ? y_ + static_cast<long long>(v * vmi_)
                           : topMargin_ + vmi_ * 3 / 4 + static_cast<long long>(v * vmi_));
      break;
    case kPushPop:
      if (iv == 0 && cursorStack_.size() < kCursorStackDepth) {
        cursorStack_.emplace_back(x_, y_);
      } else if (iv == 1 && !cursorStack_.empty()) {
        moveTo(cursorStack_.back().first, cursorStack_.back().second);
        cursorStack_.pop_back();
      }
      break;
    case kRectWidthDots:
    case kRectHeightDots:
    case kRectWidthDeci:
    case kRectHeightDeci: {
      const bool dots = cmd == kRectWidthDots || cmd == kRectHeightDots;
      const long long size = static_cast<long long>(std::ceil(v * (dots ? kDot : kDecipoint)));
      if (v < 0 || size > kSizeLimit) break;  // a printer ignores sizes outside its range
      (cmd == kRectWidthDots || cmd == kRectWidthDeci ? rectWidth_ : rectHeight_) = size;
      break;
    }
    case kShadeLevel:
      shade_ = static_cast<int>(clampLL(iv, 0, 32767));
      break;
    case kFillRect:
      fillRectangle(static_cast<int>(clampLL(iv, -1, 99)));
      break;
    case kFontId:
      downloadId_ = static_cast<int>(clampLL(iv, -1, 1 << 20));
      break;
    case kCharCode:
      charCode_ = static_cast<int>(clampLL(iv, 0, 65535));
      break;
    case kFontControl:
      fontControl(static_cast<int>(clampLL(iv, -1, 99)));
      break;
    case kUnderlineOn:
      closeUnderline();
      underline_ = iv == 3 ? 3 : 1;
      break;
    case kUnderlineOff:
      closeUnderline();
      underline_ = 0;
      break;
    case kOrientation:
      if (iv >= 0 && iv <= 3 && iv != orientation_) {
        ejectPage(false);
        setPageFormat(paper_, static_cast<int>(iv));
      }
      break;
    case kPaperSize:
      if (findPaper(static_cast<int>(clampLL(iv, 0, 1000))) && iv != paper_) {
        ejectPage(false);
        setPageFormat(static_cast<int>(iv), orientation_);
      }
      break;
    case kTopMargin:
      if (iv >= 0) topMargin_ = std::min(iv * vmi_, kCursorLimit);
      break;
    case kVmi:
      if (v >= 0) vmi_ = std::min(static_cast<long long>(v * 150), kCursorLimit);
      break;
    case kLinesPerInch:
      if (v > 0) vmi_ = std::min(static_cast<long long>(7200 / v), kCursorLimit);
      break;
    case kHmi:
      if (v >= 0) {
        if (fontDirty_) resolveFont();  // the font's own pitch first, then this one over it
        hmi_ = std::min(static_cast<long long>(v * 60), kCursorLimit);
      }
      break;
    case kDuplex: {
      const bool duplex = iv == 1 || iv == 2;
      // A front that waits for its back goes out alone when the sheets become one-sided.
      if (!duplex && !pageOpen_) endSheet();
      duplex_ = duplex;
      break;
    }
    case kSide:
      side(static_cast<int>(clampLL(iv, -1, 3)));
      break;
    case kCopies:
      if (iv >= 1) copies_ = static_cast<int>(std::min<long long>(iv, kMostCopies));
      break;
    case kSelectId:
      selectById(secondary, static_cast<int>(clampLL(iv, -1, 1 << 20)));
      break;
    case kSpacing:
      sel.want.spacing = iv != 0 ? 1 : 0;
      sel.byId = -1;
      selectionChanged(secondary);
      break;
    case kPitch:
      if (v > 0) sel.want.pitch = std::min(v, 1000.0);
      sel.byId = -1;
      selectionChanged(secondary);
      break;
    case kHeight:
      if (v > 0) sel.want.height = std::min(v, 1000.0);
      sel.byId = -1;
      selectionChanged(secondary);
      break;
    case kStyle:
      sel.want.style = static_cast<int>(clampLL(iv, 0, 32767));
      sel.byId = -1;
      selectionChanged(secondary);
      break;
    case kWeight:
      sel.want.weight = static_cast<int>(clampLL(iv, -7, 7));
      sel.byId = -1;
      selectionChanged(secondary);
      break;
    case kTypeface:
      sel.want.typeface = static_cast<int>(clampLL(iv, 0, 65535));
      sel.byId = -1;
      selectionChanged(secondary);
      break;
    case kUel:
      if (iv == -12345) {
        reset();
        parse_ = Parse::Pjl;
      }
      break;
    case kEnterHpgl:
      flushRun();
      hpgl_ = true;
      break;
    case kEnterPcl:
      hpgl_ = false;
      break;
    default:
      break;
  }
}

// ---- Printer state ----

void PclInterpreter::reset() {
  ejectPage(false);
  endSheet();  // with the copies asked for before the reset
  copies_ = 1;
  store_.deleteFonts(false);
  hpgl_ = false;
  duplex_ = false;
  primary_ = secondary_ = Selection();
  useSecondary_ = false;
  underline_ = 0;
  underlineOpen_ = false;
  rectWidth_ = rectHeight_ = 0;
  shade_ = 0;
  downloadId_ = charCode_ = 0;
  lastDef_ = -1;
  cursorStack_.clear();
  paper_ = -1;
  setPageFormat(2, 0);
}

void PclInterpreter::twoCharacter(unsigned char c) {
  if (c == 'E') {
    reset();
  } else if (c == '=') {
    moveTo(x_, y_ + vmi_ / 2);
  }
}

void PclInterpreter::setPageFormat(int paperCode, int orientation) {
  const Paper* p = findPaper(paperCode);
  if (!p) return;
  paper_ = paperCode;
  orientation_ = orientation;
  const bool landscape = orientation % 2 == 1;
  frame_.width = landscape ? p->height : p->width;
  frame_.height = landscape ? p->width : p->height;
  frame_.widthPt = landscape ? p->heightPt : p->widthPt;
  frame_.heightPt = landscape ? p->widthPt : p->heightPt;
  offsetX_ = landscape ? p->landscapeOffset : p->portraitOffset;
  logicalWidth_ = landscape ? p->landscapeWidth : p->portraitWidth;
  vmi_ = kDefaultVmi;
  topMargin_ = 3 * kDefaultVmi;  // half an inch
  fontDirty_ = true;
  homeCursor();
}

void PclInterpreter::homeCursor() {
  closeUnderline();
  x_ = 0;
  y_ = topMargin_ + vmi_ * 3 / 4;
}

void PclInterpreter::printCode(unsigned char code) {
  if (!ensurePage()) return;
  const std::int32_t glyph = active_.glyph[code];
  const long long advance = active_.advance[code] < 0 ? hmi_ : active_.advance[code];
  if (glyph >= 0) {
    // A run holds glyphs of one font at one advance: the text layer's font for them.
    const int fixedAdvance = active_.proportional ? 0 : static_cast<int>(hmi_);
    if (runCount_ == kRunGlyphs || runFont_.serial != active_.serial ||
        runFont_.fixedAdvance != fixedAdvance) {
      flushRun();
    }
    if (runCount_ == 0) runFont_ = {active_.serial, fixedAdvance, active_.height, active_.glyph};
    glyphs_[runCount_++] = {static_cast<unsigned long>(glyph),
                            static_cast<double>(dotX(x_) + offsetX_),
                            static_cast<double>(dotY(y_))};
    if (active_.standIn && !standInNoted_ && active_.notable) {
      standInNoted_ = true;
      char line[200];
      std::snprintf(line, sizeof line,
                    "The job selects a font that it does not download (a resident font): the "
                    "pictures show the built-in glyphs at %.2f characters per inch",
                    7200.0 / std::max(hmi_, 1LL));
      notes_.emplace_back(line);
    }
  }
  if (underline_ && !underlineOpen_) {
    underlineOpen_ = true;
    underlineStart_ = x_;
    underlineY_ = y_;
  }
  x_ = std::min(x_ + advance, kCursorLimit);
  lastAdvance_ = advance;
}

void PclInterpreter::lineFeed() {
  moveTo(x_, y_ + vmi_);
}

void PclInterpreter::carriageReturn() {
  moveTo(0, y_);
}

void PclInterpreter::moveTo(long long x, long long y) {
  closeUnderline();
  if (y != y_ && canvas_.lineRuns()) flushRun();
  x_ = clampLL(x, -kCursorLimit, kCursorLimit);
  y_ = clampLL(y, -kCursorLimit, kCursorLimit);
}

void PclInterpreter::fillRectangle(int kind) {
  Fill fill = Fill::Black;
  int percent = 100;
  switch (kind) {
    case 0:
      break;
    case 1:
      fill = Fill::White;
      break;
    case 2:
      fill = Fill::Shade;
      percent = std::clamp(shade_, 0, 100);
      break;
    case 3:  // a cross-hatch pattern: shown as a middle grey
      fill = Fill::Shade;
      percent = 30;
      break;
    default:
      return;
  }
  // The rectangle stays inside the logical page and the paper.
  const long long left = std::max(x_, 0LL);
  const long long right = std::min(x_ + rectWidth_, static_cast<long long>(logicalWidth_) * kDot);
  const long long top = std::max(y_, 0LL);
  const long long bottom = std::min(y_ + rectHeight_, static_cast<long long>(frame_.height) * kDot);
  if (right <= left || bottom <= top) return;
  if (!ensurePage()) return;
  if (fill == Fill::White) flushRun();  // it erases what is under it, text included
  const int x0 = dotX(left), y0 = dotY(top);
  canvas_.fillRect(x0 + offsetX_, y0, dotX(right) - x0, dotY(bottom) - y0, fill, percent);
}

void PclInterpreter::fontHeader() {
  if (data_.size() < 32 || downloadId_ < 0 || downloadId_ > 32767) return;
  const std::uint8_t* d = data_.data();
  const int format = d[2];
  SoftFont* f = store_.replaceFont(downloadId_);
  fontDirty_ = true;
  if (!f) return;
  f->bitmap = format == 0 || format == 20;
  if (format == 20 && data_.size() >= 68) {
    const int resolution = get16(d + 64);
    if (resolution >= 75 && resolution <= 2400) f->resolution = resolution;
  }
  const long long unitsPerDot = 7200 / f->resolution;
  f->fontType = d[3];
  f->orientation = d[12] & 3;
  FontAttributes& a = f->attributes;
  a.spacing = d[13] != 0 ? 1 : 0;
  a.symbolSet = get16(d + 14);
  const int pitchQuarters = get16(d + 16);
  const int heightQuarters = get16(d + 18);
  const int cellHeight = get16(d + 10);
  f->pitchUnits = static_cast<int>(std::max(1LL, pitchQuarters * unitsPerDot / 4));
  a.pitch = 7200.0 / f->pitchUnits;
  a.height = (heightQuarters ? heightQuarters / 4.0 : cellHeight) * 72.0 / f->resolution;
  a.style = d[23];
  a.weight = static_cast<std::int8_t>(d[24]);
  a.typeface = d[25];
  const int distance = static_cast<std::int8_t>(d[30]);
  f->underlineDistance = distance < 0 ? -distance : distance;
  f->underlineHeight = d[31] ? d[31] : 3;
  // The name of a page font: "TILO" and a letter, " U+", the page in hex, "xx".
  if (data_.size() >= 64 && std::memcmp(d + 48, "TILO", 4) == 0 &&
      std::memcmp(d + 53, " U+", 3) == 0) {
    int page = 0, digits = 0;
    for (int i = 56; i < 64 && std::isxdigit(d[i]) && digits < 4; ++i, ++digits) {
      page = page * 16 + (std::isdigit(d[i]) ? d[i] - '0' : (d[i] | 0x20) - 'a' + 10);
    }
    if (digits > 0 && digits + 58 <= 64 && d[56 + digits] == 'x' && d[57 + digits] == 'x' &&
        page < 0x1100) {
      f->textPage = page;
    }
  }
}

void PclInterpreter::characterData() {
  SoftFont* f = store_.font(downloadId_);
  if (!f || !f->bitmap || data_.size() < 2 || charCode_ > 255) return;
  const std::uint8_t* d = data_.data();
  const int size = static_cast<int>(data_.size());
  if (d[1] != 0) {  // a continuation: more raster for the last character
    store_.extend(lastDef_, d + 2, size - 2);
    return;
  }
  if (d[0] != 4 || size < 16) return;
  const int descriptorSize = d[2];
  const int klass = d[3];
  GlyphDef g;
  g.code = static_cast<unsigned char>(charCode_);
  g.page = f->textPage;
  g.width = std::min(get16(d + 10), kMaxBitmapSide);
  g.height = std::min(get16(d + 12), kMaxBitmapSide);
  g.stride = (get16(d + 10) + 7) / 8;
  const double scale = 300.0 / f->resolution;
  g.scale = scale;
  g.left = signed16(d + 6) * scale;
  g.top = signed16(d + 8) * scale;
  const long long unitsPerDot = 7200 / f->resolution;
  g.advance =
      f->attributes.spacing ? static_cast<int>(signed16(d + 14) * unitsPerDot / 4) : f->pitchUnits;
  const int start = std::min(size, 2 + descriptorSize);
  const std::uint8_t* raster = d + start;
  const int rasterSize = size - start;
  if (klass == 2) {
    // Compressed rows: a repeat count, then run lengths of blank and inked dots in turn.
    g.stride = (g.width + 7) / 8;
    g.bits.assign(static_cast<std::size_t>(g.stride) * g.height, 0);
    int row = 0, at = 0;
    while (row < g.height && at < rasterSize) {
      int repeat = raster[at++];
      std::vector<std::uint8_t>::iterator line = g.bits.begin() + row * g.stride;
      int x = 0;
      bool ink = false;
      while (x < g.width && at < rasterSize) {
        int run = raster[at++];
        if (ink) {
          for (int k = x; k < std::min(x + run, g.width); ++k) {
            line[k / 8] |= static_cast<std::uint8_t>(0x80 >> (k % 8));
          }
        }
        x += run;
        ink = !ink;
      }
      for (int r = 1; r <= repeat && row + r < g.height; ++r) {
        std::copy(line, line + g.stride, g.bits.begin() + (row + r) * g.stride);
      }
      row += 1 + repeat;
    }
  } else {
    const long long declared = static_cast<long long>(g.stride) * g.height;
    g.bits.assign(raster, raster + std::min<long long>(rasterSize, declared));
  }
  const int number = store_.add(std::move(g));
  lastDef_ = number;
  if (number >= 0) {
    // A character over one the font had makes another form of the font.
    if (f->glyphs[charCode_] >= 0) f->serial = store_.newSerial();
    f->glyphs[charCode_] = number;
    if (active_.fontId == f->id) fontDirty_ = true;
  }
}

void PclInterpreter::fontControl(int op) {
  switch (op) {
    case 0:
      store_.deleteFonts(true);
      break;
    case 1:
      store_.deleteFonts(false);
      break;
    case 2:
      store_.deleteFont(downloadId_);
      break;
    case 3:
      if (SoftFont* f = store_.font(downloadId_);
          f && charCode_ <= 255 && f->glyphs[charCode_] >= 0) {
        f->glyphs[charCode_] = -1;
        f->serial = store_.newSerial();  // a character defined again later is another glyph
      }
      break;
    case 4:
    case 5:
      if (SoftFont* f = store_.font(downloadId_)) f->permanent = op == 5;
      break;
    default:
      return;
  }
  fontDirty_ = true;
}

void PclInterpreter::selectionChanged(bool secondary) {
  if (secondary == useSecondary_) fontDirty_ = true;
}

void PclInterpreter::selectById(bool secondary, int id) {
  SoftFont* f = store_.font(id);
  if (!f) return;  // no such font: the selection stays as it was
  Selection& sel = secondary ? secondary_ : primary_;
  sel.byId = id;
  sel.want = f->attributes;
  selectionChanged(secondary);
}

// The font a selection gets: the font asked for by ID, else the downloaded font that matches the
// attributes best, else the built-in glyphs standing in for a font of the printer.
void PclInterpreter::resolveFont() {
  fontDirty_ = false;
  const Selection& sel = useSecondary_ ? secondary_ : primary_;
  const FontAttributes& want = sel.want;
  SoftFont* chosen = sel.byId >= 0 ? store_.font(sel.byId) : nullptr;
  if (!chosen) {
    long best = 0;
    for (int k = 0; k < kMaxFonts; ++k) {
      SoftFont& f = store_.fonts()[k];
      if (f.id < 0 || !f.bitmap || f.orientation != orientation_) continue;
      const FontAttributes& a = f.attributes;
      if (a.spacing != want.spacing) continue;
      if (!a.spacing && std::fabs(a.pitch - want.pitch) > 0.02 * want.pitch + 0.01) continue;
      if (std::fabs(a.height - want.height) > 0.02 * want.height + 0.26) continue;
      const long score = (a.symbolSet != want.symbolSet) * 1000L + (a.style != want.style) * 100L +
                         std::abs(a.weight - want.weight) * 10L + (a.typeface != want.typeface);
      if (!chosen || score < best || (score == best && f.id < chosen->id)) {
        chosen = &f;
        best = score;
      }
    }
  }
  if (chosen) {
    if (chosen->serial != active_.serial) flushRun();  // the run keeps its font's table
    hmi_ = chosen->pitchUnits;
    const int turn = orientation_;
    for (int code = 0; code < 256; ++code) {
      const std::int32_t def = chosen->glyphs[code];
      active_.glyph[code] = def >= 0 ? def * 4 + turn : -1;
      const GlyphDef* g = def >= 0 && chosen->attributes.spacing ? store_.def(def) : nullptr;
      active_.advance[code] = g ? g->advance : -1;
      active_.printable[code] = printableIn(chosen->fontType, code);
    }
    active_.fontId = chosen->id;
    active_.serial = chosen->serial;
    active_.proportional = chosen->attributes.spacing != 0;
    active_.height = chosen->attributes.height * 300 / 72;
    active_.standIn = false;
    active_.underlineDistance = chosen->underlineDistance;
    active_.underlineHeight = chosen->underlineHeight;
    return;
  }
  // A font of the printer's own: the built-in glyphs at the pitch and about the height asked.
  const bool proportional = want.spacing != 0;
  const int scale = static_cast<int>(std::clamp(std::lround(want.height * 300 / 72 / 24), 1L, 8L));
  const int advance = static_cast<int>(std::clamp(std::lround(7200 / want.pitch), 24L, 7200L));
  int serial = -1;
  const int first = store_.builtinSet(scale, proportional, advance, &serial);
  if (serial != active_.serial) flushRun();
  hmi_ = proportional ? 14 * scale * kDot : advance;
  for (int code = 0; code < 256; ++code) {
    active_.glyph[code] = (first + code) * 4;
    active_.advance[code] = proportional ? store_.def(first + code)->advance : -1;
    active_.printable[code] = printableIn(2, code);
  }
  active_.fontId = -1;
  active_.serial = serial;
  active_.proportional = proportional;
  active_.height = 24 * scale;  // the em of the built-in font's cell
  active_.standIn = true;
  // The printer's 10-pitch 12-point face (the sheet headers' and the printer's default) is
  // always there; any other font that the job selects without downloading it is resident.
  active_.notable =
      proportional || std::fabs(want.pitch - 10) > 0.01 || std::fabs(want.height - 12) > 0.01;
  active_.underlineDistance = 5;
  active_.underlineHeight = 3;
}

void PclInterpreter::side(int which) {
  if (which < 0 || which > 2) return;
  ejectPage(false);
  if (!duplex_ || which == 0) return;
  // Sides alternate front and back; a side asked for out of turn leaves a blank one between.
  const bool nextIsFront = sheetSides_ == 0;
  if ((which == 1) != nextIsFront) ejectPage(true);
}

// ---- Pages and runs ----

bool PclInterpreter::ensurePage() {
  if (pageOpen_) return true;
  if (failed_) return false;
  if (!canvas_.beginPage(frame_)) {
    failed_ = true;
    return false;
  }
  pageOpen_ = true;
  return true;
}

void PclInterpreter::ejectPage(bool always) {
  closeUnderline();
  if (pageOpen_ || (always && ensurePage())) {
    flushRun();
    pageOpen_ = false;
    if (!canvas_.endPage()) failed_ = true;
    ++sides_;
    sheetFrame_ = frame_;
    if (++sheetSides_ == 2 || !duplex_) endSheet();
  }
  homeCursor();
}

// The sheet is out: the printer makes the copies in force now, each with every side of the sheet.
// A front alone on a two-sided sheet has a blank back: each copy but the last shows it, so that
// the sides still come in pairs, front and back.
void PclInterpreter::endSheet() {
  const int count = sheetSides_;
  sheetSides_ = 0;
  if (count == 0 || copies_ < 2 || failed_) return;
  const bool frontAlone = count == 1 && duplex_;
  if (frontAlone) {
    if (!canvas_.beginPage(sheetFrame_) || !canvas_.endPage()) {
      failed_ = true;
      return;
    }
    ++sides_;
  }
  for (int copy = 1; copy < copies_; ++copy) {
    const int back = frontAlone ? 2 : count;
    const int take = frontAlone && copy == copies_ - 1 ? 1 : back;
    if (!canvas_.repeatSides(back, take)) {
      failed_ = true;
      return;
    }
    sides_ += take;
  }
}

void PclInterpreter::flushRun() {
  if (runCount_ == 0) return;
  canvas_.showGlyphs(runFont_, glyphs_, runCount_);
  runCount_ = 0;
}

void PclInterpreter::closeUnderline() {
  if (!underlineOpen_) return;
  underlineOpen_ = false;
  if (x_ <= underlineStart_ || !pageOpen_) return;
  // The fixed underline lies 5 dots under the baseline, 3 dots thick; the floating one where the
  // font puts it.
  const bool floating = underline_ == 3;
  const int below = floating ? active_.underlineDistance : 5;
  const int thickness = floating ? active_.underlineHeight : 3;
  const int x0 = dotX(underlineStart_);
  canvas_.fillRect(x0 + offsetX_, dotY(underlineY_) + below, dotX(x_) - x0, thickness, Fill::Black,
                   100);
}

int PclInterpreter::dotX(long long units) const {
  return static_cast<int>(units >= 0 ? (units + kDot / 2) / kDot
                                     : -((-units + kDot / 2 - 1) / kDot));
}

int PclInterpreter::dotY(long long units) const {
  return dotX(units);
}

void PclInterpreter::finish() {
  if (parse_ == Parse::Data && dataUse_ != DataUse::Skip && dataUse_ != DataUse::Transparent) {
    dataDone();  // a job cut short inside a download keeps what arrived
  }
  ejectPage(false);
  endSheet();
}
