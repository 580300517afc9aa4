#!/usr/bin/env python3
"""Writes a copy of the tilo executable whose stored default settings differ from the original's.

Some settings (landscape paper, the proportional font, truncation, grey bars, dot commands, the
header lines) can be changed only in the menu, which stores them inside the executable; a
benchmark job that needs one of them runs such a copy. The block is found as the program's save
does it: the marker, then the same marker again right after the block's 1407 characters.

    stored_settings.py TILO COPY [field=value ...]

Fields: paper=1-8, proportional=on|off, dots=on|off, truncate=on|off, greybars=0-5,
headers=blank (all 15 header lines blank), pt=on (the box header's "Page: %pn" reads
"Page: %pn of %pt", so that the job counts its pages before it prints).
"""
import os
import sys

MARKER = b"PARM=3.3"
BLOCK = 1407
HEADERS_AT, HEADER_LINES, HEADER_WIDTH = 207, 15, 80

# field: (offset, letter when on) for flags, (offset, None) for one-digit numbers
FIELDS = {
    "paper": (24, None, range(1, 9)),
    "greybars": (45, None, range(0, 6)),
    "truncate": (46, b"T", None),
    "proportional": (47, b"P", None),
    "dots": (48, b"D", None),
}


def fail(text):
    print(f"stored_settings: {text}", file=sys.stderr)
    sys.exit(2)


def find_block(data):
    at = data.find(MARKER)
    while at >= 0:
        if data[at + BLOCK:at + BLOCK + len(MARKER)] == MARKER:
            return at
        at = data.find(MARKER, at + 1)
    fail("no settings block in the executable")


def apply(block, setting):
    name, _, value = setting.partition("=")
    if name == "headers" and value == "blank":
        block[HEADERS_AT:HEADERS_AT + HEADER_LINES * HEADER_WIDTH] = b" " * (HEADER_LINES * HEADER_WIDTH)
        return
    if name == "pt" and value == "on":
        lines = [bytes(block[HEADERS_AT + i * HEADER_WIDTH:HEADERS_AT + (i + 1) * HEADER_WIDTH])
                 for i in range(HEADER_LINES)]
        for i, line in enumerate(lines):
            if b"%pn" in line and b"%pt" not in line:
                line = line.rstrip().replace(b"%pn", b"%pn of %pt")[:HEADER_WIDTH]
                at = HEADERS_AT + i * HEADER_WIDTH
                block[at:at + HEADER_WIDTH] = line.ljust(HEADER_WIDTH)
                return
        fail("no header line shows %pn")
    if name not in FIELDS:
        fail(f"unknown setting {setting!r}")
    offset, letter, digits = FIELDS[name]
    if letter is not None:
        if value not in ("on", "off"):
            fail(f"{name} takes on or off, not {value!r}")
        block[offset:offset + 1] = letter if value == "on" else b"N"
    else:
        if not value.isdigit() or int(value) not in digits:
            fail(f"{name} out of range: {value!r}")
        block[offset:offset + 1] = value.encode()


def main():
    if len(sys.argv) < 3:
        fail("usage: stored_settings.py TILO COPY [field=value ...]")
    source, target = sys.argv[1], sys.argv[2]
    with open(source, "rb") as f:
        data = bytearray(f.read())
    at = find_block(data)
    block = data[at:at + BLOCK]
    for setting in sys.argv[3:]:
        apply(block, setting)
    data[at:at + BLOCK] = block
    with open(target, "wb") as f:
        f.write(data)
    os.chmod(target, 0o755)


if __name__ == "__main__":
    main()
