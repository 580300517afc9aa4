#!/usr/bin/env python3
"""Deterministic benchmark corpus: the same seed and sizes give the same bytes on every run.

Sizes come from the environment (defaults in brackets):
  CORPUS_PROSE_MB   prose.txt, prose-like text with ordinary lines      [5]
  CORPUS_LONG_MB    longlines.txt, lines of 20 000+ characters mixed in  [2]
  CORPUS_SMALL_N    small/*.txt, that many files of 1-5 KB               [2000]
  CORPUS_LARGE_MB   large.txt, a big file of prose                       [50]
  CORPUS_SEED       the random seed                                      [1993]
"""
import os
import random
import sys

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
MB = 1024 * 1024


def env_num(name, default):
    value = os.environ.get(name, "")
    return float(value) if value else default


PROSE = int(env_num("CORPUS_PROSE_MB", 5) * MB)
LONG = int(env_num("CORPUS_LONG_MB", 2) * MB)
SMALL_N = int(env_num("CORPUS_SMALL_N", 2000))
LARGE = int(env_num("CORPUS_LARGE_MB", 50) * MB)
SEED = int(env_num("CORPUS_SEED", 1993))

WORDS = (
    "the of and to in is was that for it as with be on by this had not are but from or have an "
    "they which one you were all her she there would their we him been has when who will more no "
    "if out so said what up its about into than them can only other new some could time these two "
    "may then do first any my now such like our over man me even most made after also did many "
    "before must through back years where much your way well down should because each just those "
    "people how too little state good very make world still own see men work long get here between "
    "both life being under never day same another know while last might us great old year off come "
    "since against go came right used take three printer sheet column margin paragraph justify "
    "formfeed header footer laser cartridge toner duplex landscape portrait spool queue buffer"
).split()
# A few words outside ASCII, so the reader meets multi-byte UTF-8 too.
UTF8_WORDS = ["café", "résumé", "naïve", "½", "¼", "±5°", "Zürich", "façade", "€12", "—"]
BOX_LINES = [
    "┌──────────┬──────────┐",
    "│ column A │ column B │",
    "├──────────┼──────────┤",
    "│    12½   │   café   │",
    "└──────────┴──────────┘",
]


def word(rng):
    if rng.random() < 0.01:
        return rng.choice(UTF8_WORDS)
    w = rng.choice(WORDS)
    return w.capitalize() if rng.random() < 0.05 else w


def sentence(rng):
    n = rng.randint(4, 18)
    s = " ".join(word(rng) for _ in range(n))
    return s[0].upper() + s[1:] + rng.choice(".....?!;")


def paragraph_lines(rng, width=72):
    """One paragraph as lines of at most width columns, now and then a tab, a table or a formfeed."""
    text = " ".join(sentence(rng) for _ in range(rng.randint(2, 7)))
    lines, line = [], ""
    for w in text.split(" "):
        if line and len(line) + 1 + len(w) > width:
            lines.append(line)
            line = w
        else:
            line = f"{line} {w}" if line else w
    if line:
        lines.append(line)
    r = rng.random()
    if r < 0.05:
        lines.insert(0, "\t" + lines.pop(0))
    elif r < 0.08:
        lines.extend(["", "Item\tQty\tPrice", f"toner\t{rng.randint(1, 9)}\t{rng.randint(10, 99)}.50"])
    elif r < 0.10:
        lines.extend([""] + BOX_LINES)
    if rng.random() < 0.02:
        lines.append("\f")
    lines.append("")
    return lines


def write_prose(path, size, rng):
    """Prose up to size bytes, ending on a line boundary."""
    total = 0
    with open(path, "wb") as f:
        while total < size:
            chunk = ("\n".join(paragraph_lines(rng)) + "\n").encode("utf-8")
            f.write(chunk)
            total += len(chunk)


def write_long(path, size, rng):
    total = 0
    with open(path, "wb") as f:
        while total < size:
            r = rng.random()
            if r < 0.25:  # a long line of words
                target = rng.randint(20000, 60000)
                parts, n = [], 0
                while n < target:
                    w = word(rng)
                    parts.append(w)
                    n += len(w) + 1
                line = " ".join(parts)
            elif r < 0.45:  # a long line with no blank in it
                n = rng.randint(20000, 50000)
                alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+/"
                line = "".join(rng.choices(alphabet, k=n))
                if rng.random() < 0.3:
                    line = line[: n // 2] + "é½─" + line[n // 2:]
            else:  # a few ordinary lines in between
                line = "\n".join(paragraph_lines(rng))
            chunk = (line + "\n").encode("utf-8")
            f.write(chunk)
            total += len(chunk)


def write_small(folder, count, rng):
    os.makedirs(folder, exist_ok=True)
    for i in range(count):
        target = rng.randint(1024, 5 * 1024)
        lines, n = [f"File {i:04d}", ""], 0
        while n < target:
            for line in paragraph_lines(rng):
                lines.append(line)
                n += len(line) + 1
        data = ("\n".join(lines) + "\n").encode("utf-8")
        with open(os.path.join(folder, f"f{i:04d}.txt"), "wb") as f:
            f.write(data)


def main():
    os.makedirs(OUT, exist_ok=True)
    # A separate generator per part, so changing one size leaves the other parts' bytes alone.
    write_prose(os.path.join(OUT, "prose.txt"), PROSE, random.Random(SEED * 10 + 1))
    write_long(os.path.join(OUT, "longlines.txt"), LONG, random.Random(SEED * 10 + 2))
    write_small(os.path.join(OUT, "small"), SMALL_N, random.Random(SEED * 10 + 3))
    write_prose(os.path.join(OUT, "large.txt"), LARGE, random.Random(SEED * 10 + 4))


if __name__ == "__main__":
    main()
