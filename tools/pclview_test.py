#!/usr/bin/env python3
"""Checks of pclview on small hand-made PCL streams: run `python3 tools/pclview_test.py`.

Positions are printer dots; the page image is 300 dpi, so pixel x = printer x + 50.
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pclview  # noqa: E402

E = b"\x1b"


def render(stream, fallback=False):
    sheets = []

    def keep(sheet):
        sheets.append((sheet, sheet.page().copy()))

    r = pclview.Renderer(fallback, keep)
    pclview.parse(stream, r)
    return sheets


def descriptor(orientation, spacing=0):
    d = bytearray(64)
    d[0:2] = (64).to_bytes(2, "big")
    d[3] = 2
    d[6:8] = (18).to_bytes(2, "big")
    d[8:10] = (14).to_bytes(2, "big")
    d[10:12] = (24).to_bytes(2, "big")
    d[12] = orientation
    d[13] = spacing
    d[14:16] = (341).to_bytes(2, "big")
    d[16:18] = (56).to_bytes(2, "big")
    d[18:20] = (96).to_bytes(2, "big")
    d[25] = 3
    return bytes(d)


# A 14 x 24 test character: a 4 x 6 block at columns 2-5, rows 3-8 (row 0 is 18 dots above the
# baseline), and one dot at column 12, row 20.
def test_rows():
    rows = [0] * 24
    for r in range(3, 9):
        rows[r] |= 0b0011110000000000
    rows[20] |= 1 << (15 - 12)
    return rows


def portrait_char(code):
    rows = test_rows()
    raster = b"".join(r.to_bytes(2, "big") for r in rows)
    head = bytes([4, 0, 14, 1, 0, 0]) + (0).to_bytes(2, "big", signed=True)
    head += (18).to_bytes(2, "big") + (14).to_bytes(2, "big") + (24).to_bytes(2, "big")
    head += (0).to_bytes(2, "big")
    return char_command(code, head + raster)


def landscape_char(code):
    # Output row k holds input column w - 1 - k; bit j of it is input row j.
    rows, w = test_rows(), 14
    raster = b""
    for k in range(w):
        col = w - 1 - k
        bits = 0
        for j in range(24):
            if rows[j] & (1 << (15 - col)):
                bits |= 1 << (23 - j)
        raster += bits.to_bytes(3, "big")
    head = bytes([4, 0, 14, 1, 1, 0]) + (-18).to_bytes(2, "big", signed=True)
    head += (w - 1).to_bytes(2, "big") + (24).to_bytes(2, "big") + w.to_bytes(2, "big")
    head += (0).to_bytes(2, "big")
    return char_command(code, head + raster)


def char_command(code, data):
    return E + b"*c%dE" % code + E + b"(s%dW" % len(data) + data


def font(orientation, make_char):
    return (E + b"*c7D" + E + b")s64W" + descriptor(orientation) + make_char(65)
            + E + b"(10U" + E + b"(s0p21.43h5.76v0s0b3T")


def black(img, x, y):
    return img.getpixel((x, y)) < 128


class PclViewTest(unittest.TestCase):
    def test_solid_rectangle_at_cursor(self):
        (sheet, img), = render(E + b"E" + E + b"*p100x200Y" + E + b"*c30A" + E + b"*c5B" + E + b"*c0P")
        self.assertEqual(img.size, (2550, 3300))
        self.assertTrue(black(img, 150, 200) and black(img, 179, 204))
        self.assertFalse(black(img, 180, 200) or black(img, 150, 205) or black(img, 149, 200))

    def test_shade_keeps_black_below(self):
        s = (E + b"*p0x0Y" + E + b"*c10A" + E + b"*c10B" + E + b"*c0P"
             + E + b"*p0x0Y" + E + b"*c20a20B" + E + b"*c5g2P")
        (sheet, img), = render(s)
        self.assertEqual(img.getpixel((55, 5)), 0)
        self.assertTrue(128 < img.getpixel((65, 15)) < 255)

    def test_portrait_glyph_stands_on_the_baseline(self):
        s = E + b"&l0O" + font(0, portrait_char) + E + b"*p100x500YAA"
        (sheet, img), = render(s)
        self.assertTrue(black(img, 152, 485) and black(img, 155, 490))  # block: rows 3-8
        self.assertFalse(black(img, 151, 485) or black(img, 152, 484) or black(img, 152, 491))
        self.assertTrue(black(img, 162, 502))  # lone dot, column 12, row 20
        self.assertTrue(black(img, 166, 485))  # second character 14 dots on
        self.assertEqual(sheet.runs[0][:2], [100, 500])
        self.assertEqual(sheet.runs[0][2], "id 7")

    def test_landscape_glyph_is_turned_back(self):
        s = E + b"&l1O" + font(1, landscape_char) + E + b"*p100x500YAA"
        (sheet, img), = render(s)
        self.assertEqual(img.size, (3300, 2550))
        portrait = render(E + b"&l0O" + font(0, portrait_char) + E + b"*p100x500YAA")[0][1]
        box = (140, 470, 200, 510)
        self.assertEqual(img.crop(box).tobytes(), portrait.crop(box).tobytes())

    def test_header_font_is_internal_at_30_dots(self):
        s = (font(0, portrait_char) + E + b"&l0O" + E + b"(10U" + E + b"(s0p10h12v0s0b3T"
             + E + b"*p0x100YAB" + E + b"*p+0XC")
        (sheet, img), = render(s)
        self.assertEqual(sheet.runs[0][2], "internal 10cpi 12.00pt")
        self.assertEqual(sheet.runs[1][:2], [60, 100])

    def test_sheets(self):
        s = (E + b"E" + E + b"*p0x100Yone\x0c\x0c" + E + b"*p0x100Ythree\x0c" + E + b"E\x0c\x0c")
        sheets = render(s)
        self.assertEqual([sh.number for sh, _ in sheets], [1, 2, 3])
        self.assertEqual([len(sh.runs) for sh, _ in sheets], [1, 0, 1])

    def test_new_orientation_ends_a_marked_sheet(self):
        s = E + b"*p0x100Ya" + E + b"&l0O" + E + b"*p0x100Yb" + E + b"&l1O" + E + b"*p0x100Yc"
        sheets = render(s)
        self.assertEqual([sh.orientation for sh, _ in sheets], [0, 1])

    def test_transparent_byte_and_underline(self):
        s = font(0, portrait_char) + E + b"*p0x100Y" + E + b"&d0D" + E + b"&p1X" + E + E + b"&d@A"
        (sheet, img), = render(s)
        self.assertEqual(bytes(sheet.runs[0][3]), b"\x1bA")
        self.assertTrue(black(img, 55, 104))
        self.assertFalse(black(img, 70, 104))

    def test_fallback_draws_empty_glyphs(self):
        empty = font(0, lambda code: char_command(code, bytes(16 + 48)))
        s = empty.replace(b"*c65E", b"*c66E") + E + b"*p0x100YB"
        plain = render(s)[0][1]
        self.assertEqual(plain.getextrema(), (255, 255))
        drawn = render(s, fallback=True)[0][1]
        self.assertLess(drawn.getextrema()[0], 128)

    def test_truncated_input_never_fails(self):
        s = (E + b"E" + E + b"&l1O" + font(1, landscape_char) + E + b"*p10x300YAA"
             + E + b"*p0x0Y" + E + b"*c20a20B" + E + b"*c5g2P\x0c" + E + b"E")
        for cut in range(len(s)):
            render(s[:cut])


if __name__ == "__main__":
    unittest.main()
