// The command table and its sender. Nothing else builds printer commands.
#include "pcl/pcl.h"

#include <cstring>

#include "pcl/paper.h"
#include "platform/cp437.h"
#include "platform/out_stream.h"
#include "platform/text_file.h"

#define ESC "\x1b"

const PclCommand pclCatalogue[] = {
    {Pcl::Reset, ESC "E", "reset the printer; ends and ejects a partly printed sheet"},
    {Pcl::DuplexLongEdge, ESC "&l1S", "two-sided, bound on the long edge"},
    {Pcl::DuplexShortEdge, ESC "&l2S", "two-sided, bound on the short edge"},
    {Pcl::Orientation, ESC "&l%dO", "orientation: 0 portrait, 1 landscape"},
    {Pcl::PaperExecutive, ESC "&l1A", "paper size Executive"},
    {Pcl::PaperLetter, ESC "&l2A", "paper size Letter"},
    {Pcl::PaperLegal, ESC "&l3A", "paper size Legal"},
    {Pcl::PaperA4, ESC "&l26A", "paper size A4"},
    {Pcl::TopMarginZero, ESC "&l0E", "top margin of 0 lines"},
    {Pcl::TextLength, ESC "&l%dF", "text length in lines"},
    {Pcl::PerforationSkipOff, ESC "&l0L", "perforation skip off"},
    {Pcl::FormFeed, "\f", "end of sheet"},
    {Pcl::MoveCursor, ESC "*p%dx%dY", "move the cursor to x, y"},
    {Pcl::PrintAt, ESC "*p%dx%dY%s", "print a text with its baseline starting at x, y"},
    {Pcl::SolidRectangle, ESC "*c%dA" ESC "*c%dB" ESC "*c0P", "solid rectangle at the cursor"},
    {Pcl::ShadeRectangle, ESC "*p%dx%dY" ESC "*c%da%dB" ESC "*c5g2P", "5 % grey rectangle"},
    {Pcl::TransparentEscape, ESC "&p1X" ESC, "print the escape character as a glyph"},
    {Pcl::TransparentGlyph, ESC "&p1X%s", "print the one byte that follows as a glyph"},
    {Pcl::UnderlineOn, ESC "&d0D", "underline on"},
    {Pcl::UnderlineOff, ESC "&d@", "underline off"},
    {Pcl::FontId, ESC "*c%dD", "font ID for the next download"},
    {Pcl::BuiltinDescriptor, ESC ")s64W", "64-byte font descriptor follows"},
    {Pcl::CharacterCode, ESC "*c%dE", "character code of the next character"},
    {Pcl::CharacterData, ESC "(s%dW", "byte count of the character data that follows"},
    {Pcl::MakeBuiltinPermanent, ESC "*c%dd5F", "make the built-in font just downloaded permanent"},
    {Pcl::MakeUserPermanent, ESC "*c5F", "make the user font just downloaded permanent"},
    {Pcl::SelectById, ESC "(%dX", "select a font by its ID"},
    {Pcl::SelectBuiltin, ESC "(10U" ESC "(s%dp21.43h5.76v0s0b3T",
     "select a built-in font by its attributes; spacing 0 fixed, 1 proportional"},
    {Pcl::SelectHeader, ESC "&l%dO" ESC "(10U" ESC "(s0p10h12v0s0b3T",
     "the printer's own 10-pitch 12-point face for sheet headers"},
    {Pcl::SelectResident, ESC "&l%dO" ESC "(%s" ESC "(s%dp%sh%sv%ds%db%dT",
     "select a resident user font by its attributes"},
    {Pcl::Copies, ESC "&l%dX", "number of copies of every page"},
    {Pcl::FrontSide, ESC "&a1G", "two-sided: the next side prints on the front of a sheet"},
    {Pcl::BackSide, ESC "&a2G", "two-sided: the next side prints on the back of a sheet"},
};

const int pclCatalogueSize = sizeof pclCatalogue / sizeof pclCatalogue[0];

const char* pclForm(Pcl id) {
  return pclCatalogue[static_cast<int>(id)].form;
}

std::string pclCommand(Pcl id, std::initializer_list<PclArg> args) {
  std::string command;
  const PclArg* arg = args.begin();
  for (const char* p = pclForm(id); *p != '\0'; ++p) {
    if (*p != '%' || (p[1] != 'd' && p[1] != 's')) {
      command += *p;
      continue;
    }
    if (arg != args.end()) {
      if (p[1] == 'd') {
        command += std::to_string(arg->number);
      } else {
        command += arg->text;
      }
      ++arg;
    }
    ++p;
  }
  return command;
}

void sendPcl(OutStream& stream, Pcl id, std::initializer_list<PclArg> args) {
  // The bytes of pclCommand, written straight into the stream: a box start sends several
  // commands, and a string for each would cost more than the rest of it. The form's own bytes
  // hold no line feed; a text argument goes through the translation.
  const PclArg* arg = args.begin();
  const char* p = pclForm(id);
  for (;;) {
    const char* q = p;
    while (*q != '\0' && (q[0] != '%' || (q[1] != 'd' && q[1] != 's'))) ++q;
    stream.writeNoLineFeeds(p, static_cast<std::size_t>(q - p));
    if (*q == '\0') return;
    if (arg != args.end()) {
      if (q[1] == 'd') {
        stream.writeInt(arg->number);
      } else {
        stream.write(arg->text);
      }
      ++arg;
    }
    p = q + 2;
  }
}

// The commands of every text line, written straight into the stream.
void printAt(OutStream& stream, int x, int y, std::string_view text) {
  moveCursor(stream, x, y);
  stream.write(text);
}

void appendPrintable(std::string& out, std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  for (const char* from = p;;) {
    while (p != end && !isPrinterControl(static_cast<unsigned char>(*p))) ++p;
    out.append(from, static_cast<std::size_t>(p - from));
    if (p == end) return;
    out.append(kTransparentGlyph.data(), kTransparentGlyph.size());
    from = p++;  // the control byte leads the next run
  }
}

void appendPrintableText(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char* p = text.data() + i;
    if (i + kCharFormSize <= text.size() && isCharForm(p)) {
      out.append(p, kCharFormSize);
      i += kCharFormSize - 1;
    } else if (i + kGlyphFormSize <= text.size() && isGlyphForm(p)) {
      out.append(kTransparentGlyph.data(), kTransparentGlyph.size());
      out += static_cast<char>(glyphFormCode(p));
      i += kGlyphFormSize - 1;
    } else {
      appendPrintable(out, std::string_view(p, 1));
    }
  }
}

void moveCursor(OutStream& stream, int x, int y) {
  char* p = stream.reserve(64);
  std::memcpy(p, "\x1b*p", 3);
  p = formatInt(p + 3, x);
  *p++ = 'x';
  p = formatInt(p, y);
  *p++ = 'Y';
  stream.commit(p);
}

void printPlainAt(OutStream& stream, int x, int y, std::string_view text) {
  moveCursor(stream, x, y);
  stream.writeNoLineFeeds(text.data(), text.size());
}

namespace {

// Room for a cursor position and a short text in one piece; a longer text goes on its own.
constexpr std::size_t kShortText = 512;

// The form's bytes at p, made again first when its numbers differ; the end of the copy.
template <typename Make>
char* putKept(char* p, KeptForm& form, long a, long b, Make make) {
  if (form.length == 0 || form.a != a || form.b != b) {
    form.a = a;
    form.b = b;
    form.length = static_cast<int>(make(form.bytes) - form.bytes);
  }
  std::memcpy(p, form.bytes, sizeof form.bytes);  // a whole copy: the room after it is scratch
  return p + form.length;
}

char* putCursorX(char* p, KeptForm& form, int x) {
  return putKept(p, form, x, 0, [x](char* q) {
    std::memcpy(q, "\x1b*p", 3);
    q = formatInt(q + 3, x);
    *q++ = 'x';
    return q;
  });
}

char* putText(OutStream& stream, char* p, std::string_view text) {
  if (text.size() > kShortText) {
    stream.commit(p);
    stream.writeNoLineFeeds(text.data(), text.size());
    return nullptr;
  }
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

}  // namespace

void printPlainAt(OutStream& stream, LineForms& forms, int x, int y, std::string_view text) {
  char* p = stream.reserve(128 + (text.size() <= kShortText ? text.size() : 0));
  p = putCursorX(p, forms.textX, x);
  p = formatInt(p, y);
  *p++ = 'Y';
  if ((p = putText(stream, p, text))) stream.commit(p);
}

void shadeRectangle(OutStream& stream, LineForms& forms, int x, int y, int width, int height) {
  char* p = stream.reserve(192);
  p = putCursorX(p, forms.barX, x);
  p = formatInt(p, y);
  p = putKept(p, forms.barSize, width, height, [width, height](char* q) {
    std::memcpy(q, "Y\x1b*c", 4);
    q = formatInt(q + 4, width);
    *q++ = 'a';
    q = formatInt(q, height);
    std::memcpy(q, "B\x1b*c5g2P", 8);
    return q + 8;
  });
  stream.commit(p);
}

void solidRectangle(OutStream& stream, int width, int height) {
  // Five of them a page box: written directly in the catalogue's form.
  char* p = stream.reserve(64);
  std::memcpy(p, "\x1b*c", 3);
  p = formatInt(p + 3, width);
  std::memcpy(p, "A\x1b*c", 4);
  p = formatInt(p + 4, height);
  std::memcpy(p, "B\x1b*c0P", 6);
  stream.commit(p + 6);
}

void drawBoxOutline(OutStream& out, const Settings& settings, int x, int y, int width, int height,
                    int thickness) {
  if (!settings.gridLines) return;
  moveCursor(out, x, y);
  solidRectangle(out, width, thickness);
  solidRectangle(out, thickness, height);
  moveCursor(out, x, y + height - thickness);
  solidRectangle(out, width, thickness);
  moveCursor(out, x + width - thickness, y);
  solidRectangle(out, thickness, height);
}

void shadeRectangle(OutStream& out, int x, int y, int width, int height) {
  // Sent for every shaded line, so written directly in the catalogue's form.
  moveCursor(out, x, y);
  char* p = out.reserve(64);
  std::memcpy(p, "\x1b*c", 3);
  p = formatInt(p + 3, width);
  *p++ = 'a';
  p = formatInt(p, height);
  std::memcpy(p, "B\x1b*c5g2P", 8);
  out.commit(p + 8);
}

void selectBuiltinFont(OutStream& stream, int spacing) {
  sendPcl(stream, Pcl::SelectBuiltin, {spacing});
}

void selectHeaderFont(OutStream& stream, int orientation) {
  sendPcl(stream, Pcl::SelectHeader, {orientation});
}

void sendOrientation(OutStream& stream, int orientation) {
  sendPcl(stream, Pcl::Orientation, {orientation});
}

int orientationOf(int paperSize) {
  return paperSize >= 5 && paperSize <= 8 ? 1 : 0;
}

void sendJobSetup(OutStream& stream, Sides sides, int paperSize) {
  const Paper& paper = paperOf(paperSize);  // a paper size outside 1-8 counts as Letter
  sendReset(stream);
  if (sides == Sides::DuplexSideEdge) sendPcl(stream, Pcl::DuplexLongEdge);
  if (sides == Sides::DuplexTopEdge) sendPcl(stream, Pcl::DuplexShortEdge);
  sendOrientation(stream, orientationOf(paperSize));
  sendPcl(stream, paper.sizeCommand);
  sendPcl(stream, Pcl::TopMarginZero);
  sendPcl(stream, Pcl::TextLength, {paper.textLength});
  sendPcl(stream, Pcl::PerforationSkipOff);
}

void sendReset(OutStream& stream) {
  sendPcl(stream, Pcl::Reset);
}

void sendFormFeed(OutStream& stream) {
  sendPcl(stream, Pcl::FormFeed);
}
