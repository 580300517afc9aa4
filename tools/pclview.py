#!/usr/bin/env python3
"""Render the PCL that tilo writes into one PNG per sheet, for a person to look at.

Everything is drawn on a 300 dpi page in printer dots; x is counted from the logical page's
left end, which lies 50 dots right of the paper edge, y from the top edge. Landscape sheets are
drawn as landscape images. The page is scaled to the wanted resolution only when it is saved.

    python3 tools/pclview.py PRINTER -o out/sheet            # out/sheet-1.png, out/sheet-2.png ...
    python3 tools/pclview.py PRINTER --summary               # text runs per sheet, no images
"""

import argparse
import os
import sys

try:
    from PIL import Image, ImageChops, ImageDraw, ImageFont
except ImportError:  # a python3 outside Debian's may not see python3-pil
    sys.path.append("/usr/lib/python3/dist-packages")
    from PIL import Image, ImageChops, ImageDraw, ImageFont

ESC = 27
DPI = 300
LEFT_OFFSET = 50  # the logical page starts this far right of the paper's left edge
MONO_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
SANS_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

# Paper sizes by the &l#A code: name, short side, long side in dots.
PAPERS = {
    1: ("Executive", 2175, 3150),
    2: ("Letter", 2550, 3300),
    3: ("Legal", 2550, 4200),
    26: ("A4", 2480, 3508),
}
DEFAULT_PAPER = 2

# Code page 437 shapes of the control codes, which the printer shows as glyphs in an 8-bit font.
CP437_LOW = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"


def cp437_char(code):
    if code < 32:
        return CP437_LOW[code]
    if code == 127:
        return "⌂"
    return bytes([code]).decode("cp437")


def be16(data, offset, signed=False):
    if offset + 2 > len(data):
        return 0
    return int.from_bytes(data[offset:offset + 2], "big", signed=signed)


class Glyph:
    """One downloaded character, turned into the page's reading direction."""

    def __init__(self, data):
        self.orientation = data[4] if len(data) > 4 else 0
        self.left = be16(data, 6, True)
        self.top = be16(data, 8, True)
        self.width = be16(data, 10)
        self.height = be16(data, 12)
        self.delta_x = be16(data, 14, True)
        self.raster = bytearray(data[16:])
        self.mask = None
        self.prepared = False

    def append(self, more):
        self.raster += more
        self.prepared = False

    def prepare(self):
        """Build the mask once: a '1' image whose set pixels are black, with its offsets."""
        w, h = min(self.width, 2048), min(self.height, 2048)  # no wild sizes from bad data
        stride = (w + 7) // 8
        raw = bytes(self.raster[:stride * h]).ljust(stride * h, b"\0")
        self.prepared = True
        if w == 0 or h == 0 or not any(raw):
            self.mask, self.dx, self.dy = None, 0, 0
            return
        img = Image.frombytes("1", (w, h), raw, "raw", "1", stride)
        if self.orientation == 1:
            # A landscape bitmap holds the character turned a quarter turn counter-clockwise
            # (its right side in the first row); turn it back clockwise. The stored top offset
            # then marks the right end of the character, the left offset minus its height.
            img = img.transpose(Image.Transpose.ROTATE_270)
            self.dx, self.dy = self.top - (h - 1), self.left
        else:
            self.dx, self.dy = self.left, -self.top
        self.mask = img


class SoftFont:
    def __init__(self, font_id, descriptor):
        d = bytes(descriptor).ljust(64, b"\0")
        self.font_id = font_id
        self.baseline = be16(d, 6)
        self.cell_width = be16(d, 8)
        self.cell_height = be16(d, 10)
        self.orientation = d[12]
        self.spacing = 1 if d[13] else 0
        self.symbol_set = be16(d, 14)
        self.pitch = be16(d, 16) / 4.0  # dots per character
        height_q = be16(d, 18)
        self.height = (height_q / 4.0 if height_q else self.cell_height) * 72 / DPI  # points
        self.style = d[23]
        self.weight = d[24] - 256 if d[24] > 127 else d[24]
        self.typeface = d[25]
        self.underline_height = min(d[31], 12) or 3
        self.name = d[48:64].split(b"\0")[0].decode("latin-1").strip()
        self.glyphs = {}
        self.permanent = False

    def label(self):
        return "id %d" % self.font_id

    def cpi(self):
        return DPI / self.pitch if self.pitch else 0.0

    def advance(self, code):
        g = self.glyphs.get(code)
        if self.spacing and g is not None and g.delta_x:
            return g.delta_x / 4.0
        return self.pitch


class OutlineFont:
    """Stand-in for a font of the printer's own, drawn with a TrueType face."""

    def __init__(self, spacing, cpi, points):
        self.spacing = spacing
        self.cpi_value = min(cpi, 300.0) if cpi > 0.5 else 10.0
        self.points = min(points, 200.0) if points > 0 else 12.0
        self.pitch = DPI / self.cpi_value
        # DejaVu is drawn larger than the printer's faces at the same point size; shrink it so
        # that capitals stand about as high as in the printer's own 12-point face.
        size = max(4, round(self.points * DPI / 72 * 0.85))
        if spacing:
            self.face = ImageFont.truetype(SANS_FONT, size)
        else:
            # Fit the face's advance to the pitch, but never above the asked height.
            size = max(4, min(size, round(self.pitch / 0.602)))
            self.face = ImageFont.truetype(MONO_FONT, size)
        self.size = size

    def label(self):
        if self.spacing:
            return "internal proportional %.2fpt" % self.points
        return "internal %gcpi %.2fpt" % (round(self.cpi_value, 2), self.points)

    def advance(self, code):
        if self.spacing:
            return self.face.getlength(cp437_char(code))
        return self.pitch


_mask_cache = {}


def truetype_mask(face, size, ch):
    """Greyscale mask of one character and its offset from the baseline start."""
    key = (face.path, size, ch)
    if key not in _mask_cache:
        box = face.getbbox(ch, anchor="ls")
        w, h = box[2] - box[0], box[3] - box[1]
        if w <= 0 or h <= 0:
            _mask_cache[key] = None
        else:
            img = Image.new("L", (w, h), 0)
            ImageDraw.Draw(img).text((-box[0], -box[1]), ch, fill=255, font=face, anchor="ls")
            _mask_cache[key] = (img, box[0], box[1])
    return _mask_cache[key]


_fallback_faces = {}


def fallback_face(font):
    """DejaVu Sans Mono fitted to a soft font's cell, for glyphs whose bitmap is empty."""
    key = (font.cell_width, font.baseline, font.pitch)
    if key not in _fallback_faces:
        width = font.pitch or font.cell_width or 14
        rise = font.baseline or 18
        # Capitals of the program's own glyphs stand about 4 dots lower than the baseline
        # distance; DejaVu's capitals are 0.73 em high.
        size = max(4, min(round(width / 0.602), round((rise - 4) / 0.73)))
        _fallback_faces[key] = (ImageFont.truetype(MONO_FONT, size), size)
    return _fallback_faces[key]


class Sheet:
    def __init__(self, paper, orientation):
        name, short, long_ = PAPERS.get(paper, PAPERS[DEFAULT_PAPER])
        self.number = 0
        self.paper_name = name
        self.orientation = orientation
        self.size = (long_, short) if orientation == 1 else (short, long_)
        self.image = None
        self.runs = []  # [x, y, font label, bytearray]
        self.rules = 0
        self.shades = 0

    def page(self):
        if self.image is None:
            self.image = Image.new("L", self.size, 255)
        return self.image

    def clip(self, x0, y0, x1, y1):
        w, h = self.size
        x0, y0 = max(0, int(round(x0))), max(0, int(round(y0)))
        x1, y1 = min(w, int(round(x1))), min(h, int(round(y1)))
        return (x0, y0, x1, y1) if x0 < x1 and y0 < y1 else None

    def fill(self, x0, y0, x1, y1, level, transparent):
        box = self.clip(x0, y0, x1, y1)
        if box is None:
            return
        page = self.page()
        if transparent:  # a shade only darkens what is under it
            region = ImageChops.darker(page.crop(box), Image.new("L", (box[2] - box[0], box[3] - box[1]), level))
            page.paste(region, box)
        else:
            page.paste(level, box)

    def stamp(self, mask, x, y):
        w, h = mask.size
        box = self.clip(x, y, x + w, y + h)
        if box is None:
            return
        x, y = int(round(x)), int(round(y))
        part = mask.crop((box[0] - x, box[1] - y, box[2] - x, box[3] - y))
        self.page().paste(0, box, part)


def shade_level(fill, shade):
    """Grey for a fill: 0 black, 1 white, 2 shade by percent, others a middle grey."""
    if fill == 0:
        return 0, False
    if fill == 1:
        return 255, False
    if fill == 2:
        if shade <= 0:
            return 255, False
        if shade >= 100:
            return 0, False
        # A 5 % dot pattern is hard to see on screen; draw light shades a little darker.
        return 255 - max(25, round(shade * 2.55)), True
    return 160, True


class Renderer:
    def __init__(self, fallback_glyphs, emit):
        self.fallback_glyphs = fallback_glyphs
        self.emit = emit  # called with every finished sheet, in order
        self.emitted = 0
        self.blank_sheets = []  # held back: blank sheets at the end of the job are dropped
        self.fonts = {}
        self.reset_printer()

    # ---- printer state ----

    def reset_printer(self):
        self.fonts = {k: f for k, f in self.fonts.items() if f.permanent}
        self.paper = DEFAULT_PAPER
        self.orientation = 0
        self.sheet = None
        self.x, self.y = 0.0, 37.0  # first line of an empty page with no top margin
        self.cursor_stack = []
        self.download_id = 0
        self.char_code = 0
        self.last_glyph = None
        self.rect_w = self.rect_h = 0.0
        self.shade = 0
        self.underline = False
        self.want = {"symbol": 277, "spacing": 0, "cpi": 10.0, "points": 12.0,
                     "style": 0, "weight": 0, "typeface": 3}
        self.font = None
        self.reselect = True
        self.run = None

    def current_sheet(self):
        if self.sheet is None:
            self.sheet = Sheet(self.paper, self.orientation)
        return self.sheet

    def dirty(self):
        s = self.sheet
        return s is not None and (s.image is not None or s.runs)

    def end_sheet(self, always):
        if self.dirty():
            for sheet in self.blank_sheets + [self.sheet]:
                self.emitted += 1
                sheet.number = self.emitted
                self.emit(sheet)
                sheet.image = None
            self.blank_sheets = []
        elif always:
            self.blank_sheets.append(self.current_sheet())
        self.sheet = None
        self.run = None
        self.x, self.y = 0.0, 37.0

    def move(self, x=None, y=None):
        if x is not None:
            self.x = x
        if y is not None:
            self.y = y
        self.run = None

    # ---- fonts ----

    def select_font(self):
        w = self.want
        fitting = []
        for f in self.fonts.values():
            if f.spacing != w["spacing"]:
                continue
            if w["symbol"] and f.symbol_set and f.symbol_set != w["symbol"]:
                continue
            pitch_off = 0.0 if f.spacing else abs(f.cpi() - w["cpi"]) / max(w["cpi"], 0.01)
            height_off = abs(f.height - w["points"])
            if pitch_off > 0.02 or height_off > max(0.25, 0.03 * w["points"]):
                continue
            fitting.append(((f.orientation != self.orientation), pitch_off, height_off,
                            f.style != w["style"], abs(f.weight - w["weight"]),
                            f.typeface != w["typeface"], f.font_id, f))
        if fitting:
            self.font = min(fitting, key=lambda t: t[:-1])[-1]
        else:
            self.font = OutlineFont(w["spacing"], w["cpi"], w["points"])
        self.reselect = False
        self.run = None

    def font_by_id(self, font_id):
        f = self.fonts.get(font_id)
        if f is None:
            return
        self.font = f
        self.want.update(symbol=f.symbol_set, spacing=f.spacing, cpi=f.cpi() or 10.0,
                         points=f.height, style=f.style, weight=f.weight, typeface=f.typeface)
        self.reselect = False
        self.run = None

    # ---- text ----

    def print_char(self, code):
        if self.reselect or self.font is None:
            self.select_font()
        sheet = self.current_sheet()
        font = self.font
        if self.run is None:
            self.run = [round(self.x), round(self.y), font.label(), bytearray()]
            sheet.runs.append(self.run)
        self.run[3].append(code)
        px = self.x + LEFT_OFFSET
        if isinstance(font, SoftFont):
            g = font.glyphs.get(code)
            if g is not None and not g.prepared:
                g.prepare()
            if g is not None and g.mask is not None:
                sheet.stamp(g.mask, px + g.dx, self.y + g.dy)
            elif self.fallback_glyphs and code != 32:
                face, size = fallback_face(font)
                self.stamp_truetype(sheet, face, size, code, px)
            advance = font.advance(code)
        else:
            self.stamp_truetype(sheet, font.face, font.size, code, px)
            advance = font.advance(code)
        if self.underline:
            height = getattr(font, "underline_height", 3)
            sheet.fill(px, self.y + 3, px + advance, self.y + 3 + height, 0, False)
        self.x += advance

    def stamp_truetype(self, sheet, face, size, code, px):
        m = truetype_mask(face, size, cp437_char(code))
        if m is not None:
            img, dx, dy = m
            sheet.stamp(img, px + dx, self.y + dy)

    # ---- command dispatch ----

    def two_char(self, c):
        if c == ord("E"):
            self.end_sheet(False)
            self.reset_printer()

    def rectangle(self, fill):
        level, transparent = shade_level(fill, self.shade)
        sheet = self.current_sheet()
        x0 = self.x + LEFT_OFFSET
        sheet.fill(x0, self.y, x0 + self.rect_w, self.y + self.rect_h, level, transparent)
        sheet.page()
        if transparent:
            sheet.shades += 1
        else:
            sheet.rules += 1

    def parameter(self, lead, group, value, letter, data):
        """One parameter of an escape sequence; letter upper-cased, value a string."""
        num = number(value)
        rel = value[:1] in ("+", "-")
        key = chr(lead) + chr(group) + letter if group else chr(lead) + letter
        if key == "*pX":
            self.move(x=self.x + num if rel else num)
        elif key == "*pY":
            self.move(y=self.y + num if rel else num)
        elif key == "&aH":
            self.move(x=(self.x if rel else 0) + num * DPI / 720)
        elif key == "&aV":
            self.move(y=(self.y if rel else 0) + num * DPI / 720)
        elif key == "&fS":
            if num == 0 and len(self.cursor_stack) < 20:
                self.cursor_stack.append((self.x, self.y))
            elif num == 1 and self.cursor_stack:
                self.move(*self.cursor_stack.pop())
        elif key == "*cA":
            self.rect_w = num
        elif key == "*cB":
            self.rect_h = num
        elif key == "*cH":
            self.rect_w = num * DPI / 720
        elif key == "*cV":
            self.rect_h = num * DPI / 720
        elif key == "*cG":
            self.shade = num
        elif key == "*cP":
            self.rectangle(int(num))
        elif key == "*cD":
            self.download_id = int(num)
        elif key == "*cE":
            self.char_code = int(num) & 0xFF
        elif key == "*cF":
            self.font_control(int(num))
        elif key == ")sW":
            self.fonts[self.download_id] = SoftFont(self.download_id, data)
            self.reselect = True
        elif key == "(sW":
            self.character(data)
        elif key == "&pX":
            for b in data:
                self.print_char(b)
        elif key == "&dD":
            self.underline = True
        elif key == "&d@":
            self.underline = False
        elif key == "&lO":
            self.set_page(self.paper, int(num) & 1)
        elif key == "&lA":
            if int(num) in PAPERS:
                self.set_page(int(num), self.orientation)
        elif lead == ord("(") and not group:
            if letter == "X":
                self.font_by_id(int(num))
            elif letter != "@" and "A" <= letter <= "^":
                self.want["symbol"] = int(num) * 32 + ord(letter) - 64
                self.reselect = True
        elif lead == ord("(") and group == ord("s"):
            field = {"P": "spacing", "H": "cpi", "V": "points", "S": "style",
                     "B": "weight", "T": "typeface"}.get(letter)
            if field:
                self.want[field] = num if field in ("cpi", "points") else int(num)
                if field == "spacing":
                    self.want[field] = 1 if num else 0
                self.reselect = True

    def set_page(self, paper, orientation):
        if paper == self.paper and orientation == self.orientation:
            return
        self.end_sheet(False)  # a new page format ejects a page that holds marks
        self.paper, self.orientation = paper, orientation
        self.reselect = True

    def font_control(self, op):
        if op == 0:
            self.fonts.clear()
        elif op == 1:
            self.fonts = {k: f for k, f in self.fonts.items() if f.permanent}
        elif op == 2:
            self.fonts.pop(self.download_id, None)
        elif op == 3:
            f = self.fonts.get(self.download_id)
            if f:
                f.glyphs.pop(self.char_code, None)
        elif op in (4, 5):
            f = self.fonts.get(self.download_id)
            if f:
                f.permanent = op == 5
        if op <= 3:
            self.reselect = True

    def character(self, data):
        f = self.fonts.get(self.download_id)
        if f is None or len(data) < 2:
            return
        if data[1] and self.last_glyph is not None:  # continuation block: more raster
            self.last_glyph.append(data[2:])
            return
        g = Glyph(bytes(data))
        f.glyphs[self.char_code] = g
        self.last_glyph = g


def number(value):
    """A parameter's value; the printer's own range is about +-32767, so clamp wild ones."""
    try:
        num = float(value) if value.strip("+-.") else 0.0
    except ValueError:
        return 0.0
    return max(-99999.0, min(99999.0, num))


def data_count(lead, group, letter):
    """Whether this parameter announces that many bytes of binary data after the command."""
    if letter == "W":
        return True
    return lead == ord("&") and group == ord("p") and letter == "X"


def parse(stream, r):
    """Feed the bytes to the renderer by PCL syntax; unknown commands pass without effect."""
    i, n = 0, len(stream)
    while i < n:
        b = stream[i]
        i += 1
        if b == ESC:
            i = escape(stream, i, r)
        elif b == 12:
            r.end_sheet(True)
        elif b in (10, 13):
            pass
        elif b == 8:
            if r.font is not None:
                r.move(x=max(0.0, r.x - r.font.advance(32)))
        elif b == 0 or 7 <= b <= 15:
            pass
        else:
            r.print_char(b)
    r.end_sheet(False)


def escape(stream, i, r):
    n = len(stream)
    if i >= n:
        return i
    lead = stream[i]
    if 48 <= lead <= 126:
        r.two_char(lead)
        return i + 1
    if not 33 <= lead <= 47:
        return i  # a lone escape: the next byte is taken as it comes
    i += 1
    group = 0
    if i < n and 96 <= stream[i] <= 126:
        group = stream[i]
        i += 1
    while i < n:
        start = i
        while i < n and stream[i] in b"+-.0123456789":
            i += 1
        value = stream[start:i].decode("ascii")
        if i >= n:
            return i
        c = stream[i]
        i += 1
        if 96 <= c <= 126:
            letter, last = chr(c - 32), False
        elif 64 <= c <= 94:
            letter, last = chr(c), True
        else:
            return i - 1  # not a parameter letter: the sequence ends here
        data = b""
        if data_count(lead, group, letter):
            count = max(0, int(number(value)))
            data = stream[i:i + count]
            i += count
        r.parameter(lead, group, value, letter, data)
        if last:
            return i
    return i


def describe(text):
    return "".join(cp437_char(b) for b in text)


def main():
    ap = argparse.ArgumentParser(description="Render tilo's PCL output into PNG images.")
    ap.add_argument("input", help="file with the printer output, e.g. PRINTER")
    ap.add_argument("-o", "--output", help="prefix of the images: PREFIX-1.png, PREFIX-2.png, ...")
    ap.add_argument("--dpi", type=int, default=150, help="resolution of the images (default 150)")
    ap.add_argument("--summary", action="store_true",
                    help="list every sheet's text runs with their x, y and text")
    ap.add_argument("--rects", action="store_true", help="with --summary: count rules and shades")
    ap.add_argument("--fallback-font", action="store_true",
                    help="draw characters whose downloaded bitmap is empty with DejaVu Sans Mono")
    args = ap.parse_args()
    if args.dpi < 10 or args.dpi > 1200:
        ap.error("--dpi must be 10-1200")

    with open(args.input, "rb") as f:
        stream = f.read()

    prefix = args.output
    if prefix is None and not args.summary:
        prefix = os.path.splitext(os.path.basename(args.input))[0]
    if prefix and os.path.dirname(prefix):
        os.makedirs(os.path.dirname(prefix), exist_ok=True)

    def emit(sheet):
        if prefix:
            save(sheet, "%s-%d.png" % (prefix, sheet.number), args.dpi, not args.summary)
        if args.summary:
            summarize(sheet, args.rects)

    r = Renderer(args.fallback_font, emit)
    parse(stream, r)
    if not r.emitted:
        print("no sheet printed", file=sys.stderr)


def save(sheet, name, dpi, announce):
    img = sheet.page()
    if dpi != DPI:
        size = (max(1, round(img.width * dpi / DPI)), max(1, round(img.height * dpi / DPI)))
        resample = Image.Resampling.BOX if dpi < DPI else Image.Resampling.NEAREST
        img = img.resize(size, resample)
    img.save(name, dpi=(dpi, dpi))
    if announce:
        print(name)


def summarize(sheet, rects):
    kind = "landscape" if sheet.orientation else "portrait"
    line = "Sheet %d: %s %s, %d text runs" % (sheet.number, sheet.paper_name, kind, len(sheet.runs))
    if rects:
        line += ", %d solid rectangles, %d shaded" % (sheet.rules, sheet.shades)
    print(line)
    for x, y, label, text in sheet.runs:
        print("  %5d %5d  [%s] %s" % (x, y, label, describe(text)))


if __name__ == "__main__":
    try:
        main()
    except BrokenPipeError:  # output piped into head and the like
        sys.stderr.close()
        sys.exit(1)
