#!/usr/bin/env python3
"""Deterministic benchmark corpus: the same seed and sizes give the same bytes on every run.

Sizes come from the environment (defaults in brackets):
  CORPUS_HEADERS_MB cheaders.txt, the C headers of CORPUS_HEADERS_DIR    [5]
  CORPUS_HEADERS_DIR  concatenated in sorted path order    [/usr/include]
  CORPUS_PROSE_MB   prose.txt, prose-like text with ordinary lines      [5]
  CORPUS_LONG_MB    longlines.txt, lines of 20 000+ characters mixed in  [2]
  CORPUS_SMALL_N    small/*.txt, that many files of 1-5 KB               [2000]
  CORPUS_LARGE_MB   large.txt, a big file of prose                       [50]
  CORPUS_SCRIPT_MB  cyrillic.txt and greek.txt, prose in those alphabets [5]
  CORPUS_SEED       the random seed                                      [1993]

Beside them: mixed.txt, a small file of the awkward cases a reader meets (carriage returns,
code page 437 bytes, control bytes, escapes, formfeeds, a NUL, a Ctrl-Z), and dots.txt with
dots-inc.txt, which drive the dot commands. MANIFEST, written last, lists every file with its
size and SHA-256; its first line names what made the corpus, so that `--check` can tell
whether the corpus on disk is complete and current (exit status 0) or must be made again (1).

    make_corpus.py [--check] [folder]
"""
import hashlib
import os
import random
import sys

ARGS = [a for a in sys.argv[1:] if a != "--check"]
CHECK = "--check" in sys.argv[1:]
OUT = ARGS[0] if ARGS else os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
MB = 1024 * 1024


def env_num(name, default):
    value = os.environ.get(name, "")
    return float(value) if value else default


PROSE = int(env_num("CORPUS_PROSE_MB", 5) * MB)
LONG = int(env_num("CORPUS_LONG_MB", 2) * MB)
SMALL_N = int(env_num("CORPUS_SMALL_N", 2000))
LARGE = int(env_num("CORPUS_LARGE_MB", 50) * MB)
SEED = int(env_num("CORPUS_SEED", 1993))
HEADERS = int(env_num("CORPUS_HEADERS_MB", 5) * MB)
SCRIPT = int(env_num("CORPUS_SCRIPT_MB", 5) * MB)
HEADERS_DIR = os.environ.get("CORPUS_HEADERS_DIR", "") or "/usr/include"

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


# Prose in other alphabets: everyday words of Russian and of Greek, in UTF-8 (two bytes a letter),
# with the Latin digits and punctuation such text has.
CYRILLIC_WORDS = (
    "и в не на я что тот быть с а весь это как она по но они к у ты из мы за вы так же от сказать "
    "этот который мочь человек о один еще бы такой только себя свое какой когда уже для вот кто да "
    "говорить год знать мой до или если время рука нет самый ни стать большой даже другой наш свой "
    "ну под где дело есть сам раз чтобы два там чем глаз жизнь первый день тута во ничто потом "
    "очень со хотеть ли при голова надо без видеть идти теперь тоже стоять друг дом сейчас можно "
    "после слово здесь думать место спросить через лицо что тогда ведь хороший каждый новый жить "
    "принтер лист колонка поле абзац страница заголовок бумага тонер очередь шрифт строка"
).split()
GREEK_WORDS = (
    "και το να η ο της του με σε τα που δεν για την από είναι θα οι στο τον στην ένα αλλά μια "
    "των στη πολύ τι όταν τους όπως μας ή αυτό έχει ήταν μου τις σου πιο μόνο αν κάθε εγώ εσύ "
    "αυτός χρόνος άνθρωπος μέρα ζωή σπίτι κόσμος χέρι λόγος πόλη δουλειά νερό φως δρόμος νύχτα "
    "παιδί γυναίκα άντρας μάτι φίλος μεγάλος μικρός καλός νέος πρώτος άλλος ίδιος λέω κάνω βλέπω "
    "ξέρω θέλω έρχομαι δίνω παίρνω βρίσκω μένω γράφω διαβάζω εκτυπωτής σελίδα στήλη περιθώριο "
    "παράγραφος επικεφαλίδα χαρτί γραμματοσειρά γραμμή ουρά"
).split()


def word(rng, words=WORDS, extra=UTF8_WORDS):
    if extra and rng.random() < 0.01:
        return rng.choice(extra)
    w = rng.choice(words)
    return w.capitalize() if rng.random() < 0.05 else w


def sentence(rng, words=WORDS, extra=UTF8_WORDS):
    n = rng.randint(4, 18)
    s = " ".join(word(rng, words, extra) for _ in range(n))
    return s[0].upper() + s[1:] + rng.choice(".....?!;")


def paragraph_lines(rng, width=72, words=WORDS, extra=UTF8_WORDS):
    """One paragraph as lines of at most width columns, now and then a tab, a table or a formfeed."""
    text = " ".join(sentence(rng, words, extra) for _ in range(rng.randint(2, 7)))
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


def write_prose(path, size, rng, words=WORDS, extra=UTF8_WORDS):
    """Prose up to size bytes, ending on a line boundary."""
    total = 0
    with open(path, "wb") as f:
        while total < size:
            chunk = ("\n".join(paragraph_lines(rng, 72, words, extra)) + "\n").encode("utf-8")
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


def write_headers(path, size, root):
    """The *.h files under root, in the byte order of their paths, concatenated and cut at the
    last line end within size bytes: the same bytes on every run on one machine."""
    paths = []
    for folder, _, names in os.walk(root):
        for name in names:
            full = os.path.join(folder, name)
            if name.endswith(".h") and os.path.isfile(full) and not os.path.islink(full):
                paths.append(os.fsencode(full))
    paths.sort()
    data = bytearray()
    for full in paths:
        with open(full, "rb") as f:
            data += f.read(size + 1 - len(data))
        if len(data) > size:
            break
    if len(data) > size:
        del data[data.rfind(b"\n", 0, size) + 1:]
    else:
        print(f"make_corpus: only {len(data)} bytes of headers under {root}", file=sys.stderr)
    with open(path, "wb") as f:
        f.write(data)


def write_mixed(path):
    """Every kind of line the reader treats specially, a few times over."""
    ruler = "".join(str(i % 10) for i in range(1, 80))
    parts = [
        b"Mixed input: plain lines, then the awkward cases.\n",
        b"DOS line ends: carriage return and line feed.\r\nA second one.\r\n",
        b"A lone carriage return\rinside a line.\n",
        "UTF-8: café, naïve, Zürich, ½ ¼ ±5°, µ, ß, €12 — and box lines ┌──┐ │  │ └──┘.\n".encode(),
        # Code page 437 symbols whose codes are controls the printer would obey.
        "Symbols on control codes: ♪ • ◘ ○ ◙ ♂ ♀ ♫ ☼ ← → ▲ ▼.\n".encode(),
        b"Code page 437 bytes as they stand: \xc4\xbf \xcd\xbb \xb0\xb1\xb2 \xda\xc4\xc4\xbf.\n",
        b"Broken UTF-8: \xc3 alone, \xe2\x94 cut short, \xff\xfe never valid.\n",
        b"Raw controls: bell\x07, backspace\x08, vertical tab\x0b, shift out\x0e, \x01\x02\x03.\n",
        b"Printer command in the text: \x1b\x1b&d0Dunderlined\x1b\x1b&d@ and back.\n",
        b"A single escape \x1b here prints as itself; \x1b(s3B too.\n",
        b"\tOne tab first.\n\t\tTwo tabs first.\nText\tthen a tab\tand\tmore\ttabs.\n",
        b"  Two blanks first, then    four    inside   the line.\n",
        b"Trailing blanks follow.    \n",
        (ruler + " \n").encode(),
        (ruler + "0\n").encode(),
        b"\n\n   \n\t\n",
        b"Before a formfeed\fafter it, in a new box.\n",
        b"\f\n",
        b"A formfeed line came just before this one.\n",
        b"A NUL prints as a blank\x00and the rest of its line prints too.\n",
        b"A word longer than any box line: " + b"x" * 700 + b" and after it.\n",
        b"Long words in a row: " + b" ".join(bytes([97 + i]) * (90 + 37 * i) for i in range(8)) + b".\n",
        # A line longer than the reader's buffer, with no line feed at its buffer's end.
        b"y" * 10239 + b"z" * 40 + b"\n",
        b" ".join([b"word"] * 3000) + b"\n",
        b".A line that begins with a dot prints as text without dot commands.\n",
    ]
    para = b"Paragraph text that wraps and justifies over several box lines, " * 6 + b"\n"
    with open(path, "wb") as f:
        for _ in range(3):
            f.write(b"".join(parts))
            f.write(para + b"\n" + para)
        f.write(b"The end of the text.\n\x1aAfter Ctrl-Z: nothing of this prints.\n")


def write_dots(path, include):
    """Dot commands in the order a user might write them, and an included file."""
    text = "Short paragraph words " * 12 + "\n"
    lines = [
        "Dot commands: this line prints in the stored layout.",
        ".WW ON", text, text, "", text,
        ".J", text, text,
        ".J OFF", ".WW OFF",
        "Underline .US ON follows.",
        ".US ON", "underlined words", ".US OFF", "not underlined",
        ".T 4", "\tone\ttab\tstop\tof four",
        ".LD 12", "wider", "line", "spacing",
        ".LD 0", "no", "extra", "leading",
        ".IN dots-inc.txt",
        "Back in the including file.",
        ".C 3", ".R 3", "Three by three from here.",
        ".G OFF", "No grid.", ".G ON",
        ".MT 200", ".ML 150", "Margins changed.",
        ".PA", "A new sheet.",
        ".Z ON", "Zigzag from the next sheet.",
        ".S 4", "A4 now.",
        ".F OFF", "formfeed\fignored",
        ".F ON", "formfeed\frespected",
        ". H", ".W", ".B ON",
        ".LD 40", "forty lines a box", ".LD 6",
        ".DN 20000 tilo-small.sfp", "A downloaded soft font prints this.",
        ".C 2", ".R 2", "Back to two by two.",
    ]
    body = "\n".join(lines) + "\n"
    with open(path, "w", encoding="utf-8") as f:
        for i in range(6):
            f.write(body.replace("Dot commands:", f"Round {i + 1}, dot commands:"))
    with open(include, "w", encoding="utf-8") as f:
        f.write("Included text, first line.\n.WW ON\n" + text + ".WW OFF\nIncluded, last line.\n")


def manifest_key():
    """What the corpus depends on: this generator, its sizes and seed, the headers folder."""
    with open(os.path.abspath(__file__), "rb") as f:
        source = hashlib.sha256(f.read()).hexdigest()[:16]
    return (f"corpus {source} prose={PROSE} long={LONG} small={SMALL_N} large={LARGE} "
            f"headers={HEADERS}:{HEADERS_DIR} script={SCRIPT} seed={SEED}")


def write_manifest(folder):
    rows = []
    for base, dirs, names in os.walk(folder):
        dirs.sort()
        for name in sorted(names):
            full = os.path.join(base, name)
            if name == "MANIFEST":
                continue
            with open(full, "rb") as f:
                digest = hashlib.sha256(f.read()).hexdigest()
            rows.append(f"{os.path.relpath(full, folder)} {os.path.getsize(full)} {digest}")
    with open(os.path.join(folder, "MANIFEST"), "w") as f:
        f.write(manifest_key() + "\n" + "\n".join(rows) + "\n")


def up_to_date(folder):
    try:
        with open(os.path.join(folder, "MANIFEST")) as f:
            return f.readline().rstrip("\n") == manifest_key()
    except OSError:
        return False


def main():
    if CHECK:
        sys.exit(0 if up_to_date(OUT) else 1)
    if os.path.exists(os.path.join(OUT, "MANIFEST")):
        os.remove(os.path.join(OUT, "MANIFEST"))
    os.makedirs(OUT, exist_ok=True)
    # A separate generator per part, so changing one size leaves the other parts' bytes alone.
    write_prose(os.path.join(OUT, "prose.txt"), PROSE, random.Random(SEED * 10 + 1))
    write_long(os.path.join(OUT, "longlines.txt"), LONG, random.Random(SEED * 10 + 2))
    write_small(os.path.join(OUT, "small"), SMALL_N, random.Random(SEED * 10 + 3))
    write_prose(os.path.join(OUT, "large.txt"), LARGE, random.Random(SEED * 10 + 4))
    write_headers(os.path.join(OUT, "cheaders.txt"), HEADERS, HEADERS_DIR)
    write_mixed(os.path.join(OUT, "mixed.txt"))
    write_dots(os.path.join(OUT, "dots.txt"), os.path.join(OUT, "dots-inc.txt"))
    write_prose(os.path.join(OUT, "cyrillic.txt"), SCRIPT, random.Random(SEED * 10 + 5),
                CYRILLIC_WORDS, None)
    write_prose(os.path.join(OUT, "greek.txt"), SCRIPT, random.Random(SEED * 10 + 6), GREEK_WORDS,
                None)
    write_manifest(OUT)


if __name__ == "__main__":
    main()
