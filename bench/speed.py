#!/usr/bin/env python3
"""Every input of the speed targets, each measured side by side with its peer in one hyperfine run.

For each group below one hyperfine run (no shell unless a pipe needs one, one warm-up) times tilo
and the program it is measured against on the same input; the figures are medians. Then tilo's
peak resident memory on the group's input (/usr/bin/time). The load average is noted before and
after each group, since the machine is shared. Writes bench/RESULTS.md; raw exports go to
bench/out/speed/.

    bench/speed.sh [GROUP ...]          build, make the corpus if needed, measure (all groups)
    RUNS=5 bench/speed.sh cheaders      runs per command (default: hyperfine's own choice, at
                                        least 10; the 100 MB and 1 GB groups and the large
                                        lists of files take fewer)
    bench/speed.sh --report             bench/RESULTS.md again from the runs saved in
                                        bench/out/speed (after a group was run again alone)

Inputs made here (in a temporary folder, removed after): prose of 1 MB, 10 MB, 100 MB and 1 GB
(the corpus's large.txt repeated and cut at a line end), 20 000 and 30 000 small files. %pt jobs
run a copy of tilo whose stored box header reads "Page: %pn of %pt" (bench/stored_settings.py).
"""
import json
import os
import platform
import shlex
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import make_corpus  # noqa: E402

TILO = os.path.join(ROOT, "build-bench", "tilo")
CORPUS = os.path.join(HERE, "corpus")
OUT = os.path.join(HERE, "out", "speed")
MB = 1024 * 1024


def sh(cmd):
    return subprocess.run(cmd, shell=True, capture_output=True, text=True).stdout.strip()


def load():
    return " ".join(open("/proc/loadavg").read().split()[:3])


def cut_prose(path, size):
    """large.txt repeated up to size bytes, cut at the last line end."""
    source = os.path.join(CORPUS, "large.txt")
    with open(source, "rb") as f:
        data = f.read()
    with open(path, "wb") as f:
        left = size
        while left > len(data):
            f.write(data)
            left -= len(data)
        f.write(data[: data.rfind(b"\n", 0, left) + 1])
    return path


def small_files(folder, count):
    if not os.path.isdir(folder):
        import random
        make_corpus.write_small(folder, count, random.Random(make_corpus.SEED * 10 + 7 + count))
    return folder


class Group:
    """One hyperfine run: commands (name, argv or shell line), on an input of `size` bytes."""

    def __init__(self, name, what, size, commands, cwd=None, runs=None, rss=None, make=None):
        self.name, self.what, self.size, self.commands = name, what, size, commands
        self.cwd, self.runs, self.rss, self.make = cwd, runs, rss, make
        self.results = {}
        self.peaks = {}
        self.extra = ""


def run_group(g, tmp):
    os.makedirs(OUT, exist_ok=True)
    if g.make:
        g.make()
    if callable(g.size):
        g.size = g.size()
    before = load()
    args = ["hyperfine", "--warmup", "1", "--export-json", f"{OUT}/{g.name}.json",
            "--export-markdown", f"{OUT}/{g.name}.md",
            "--prepare", f"sh -c 'rm -rf {tmp}/o; mkdir -p {tmp}/o'"]
    runs = os.environ.get("RUNS") or g.runs
    if runs:
        args += ["--runs", str(runs)]
    shell_needed = any(isinstance(c, str) for _, c in g.commands)
    if not shell_needed:
        args.append("-N")
    for name, cmd in g.commands:
        args += ["-n", name, cmd if isinstance(cmd, str) else shlex.join(cmd)]
    print(f"== {g.name} (load {before})", flush=True)
    subprocess.run(args, cwd=g.cwd, check=True)
    g.load = f"{before} / {load()}"
    data = json.load(open(f"{OUT}/{g.name}.json"))["results"]
    g.results = {r["command"]: r for r in data}
    for name in g.rss or []:
        cmd = dict(g.commands)[name]
        line = cmd if isinstance(cmd, str) else shlex.join(cmd)
        subprocess.run(f"rm -rf {tmp}/o; mkdir -p {tmp}/o", shell=True)
        t = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", f"{tmp}/rss", "sh", "-c",
                            line if shell_needed else "exec " + line],
                           cwd=g.cwd, capture_output=True)
        g.peaks[name] = int(open(f"{tmp}/rss").read().split()[-1]) / 1024 if t.returncode == 0 else None
    save(g)


def save(g):
    """What the report needs of a group, so that bench/speed.sh --report can write it again."""
    keep = {"size": g.size, "load": g.load, "peaks": g.peaks, "extra": g.extra}
    json.dump(keep, open(f"{OUT}/{g.name}.group.json", "w"))


def load_saved(g):
    try:
        keep = json.load(open(f"{OUT}/{g.name}.group.json"))
        data = json.load(open(f"{OUT}/{g.name}.json"))["results"]
    except OSError:
        return False
    g.size, g.load, g.peaks, g.extra = keep["size"], keep["load"], keep["peaks"], keep["extra"]
    g.results = {r["command"]: r for r in data}
    return True


def verdicts(g):
    """The issue's targets for the group, each met or missed."""
    names = list(g.results)
    first, peer = ms(g.results[names[0]]), ms(g.results[names[1]])
    out = []
    if g.name.endswith("-pt"):
        out.append(("%pt at most +20 %", first / peer - 1 <= 0.20))
        if "enscript" in g.results:
            out.append(("10x enscript", ms(g.results["enscript"]) / peer >= 10))
    elif g.name == "highlight":
        out.append(("3x enscript -E", peer / first >= 3))
    elif g.name == "pdf":
        out.append(("4x enscript | ps2pdf", peer / first >= 4))
        if g.extra:
            out.append(("at most twice its size", float(g.extra.split("(")[1].split()[0]) <= 2))
    else:
        out.append(("10x enscript", peer / first >= 10))
    if "cp" in g.results:
        out.append(("1/3 of cp", ms(g.results["cp"]) / first >= 1 / 3))
    limit = {"highlight": 12, "pdf": None}.get(g.name, 4)
    if limit:
        out.append((f"RSS at most {limit} MB", all(v and v <= limit for v in g.peaks.values())))
    return ", ".join(("" if ok else "MISSED ") + what for what, ok in out)


def groups(tmp):
    c = CORPUS
    o = f"{tmp}/o"
    tilo = TILO
    pt = f"{tmp}/tilo-pt"
    subprocess.run([sys.executable, os.path.join(HERE, "stored_settings.py"), TILO, pt, "pt=on"],
                   check=True)

    def size(*paths):
        total = 0
        for p in paths:
            if os.path.isdir(p):
                total += sum(os.path.getsize(os.path.join(p, n)) for n in os.listdir(p))
            else:
                total += os.path.getsize(p)
        return total

    def ens(path, *extra):
        return ["enscript", "-q", "-U4", "-MLetter", *extra, "-o", f"{o}/e.ps", path]

    def t(path, *extra, exe=tilo, dev=None):
        return [exe, "-NoM", dev or f"-D{o}/t.pcl", "-C2", "-R2", *extra, path]

    g = []
    for name, path, extra in [
        ("cheaders", f"{c}/cheaders.txt", ()),
        ("prose", f"{c}/prose.txt", ()),
        ("prose-W-J", f"{c}/prose.txt", ("-W", "-J")),
        ("longlines", f"{c}/longlines.txt", ()),
        ("numbers", f"{c}/cheaders.txt", ("--numbers",)),
        ("cyrillic", f"{c}/cyrillic.txt", ()),
        ("greek", f"{c}/greek.txt", ()),
    ]:
        peer = ens(path, "-C") if name == "numbers" else ens(path)
        cmds = [("tilo", t(path, *extra)), ("enscript", peer)]
        if name in ("cheaders", "prose"):
            cmds.append(("cp", ["cp", path, f"{o}/copy"]))
        g.append(Group(name, f"`{os.path.basename(path)}`", size(path), cmds, rss=["tilo"]))

    small = f"{c}/small"
    g.append(Group("small", "2 000 files of 1-5 KB", size(small),
                   [("tilo", t(f"{small}/*.txt")),
                    ("enscript", f"enscript -q -U4 -MLetter -o {o}/e.ps {small}/*.txt")],
                   rss=["tilo"]))

    for label, n, runs in [("1MB", 1, None), ("10MB", 10, None), ("50MB", None, 5),
                           ("100MB", 100, 5), ("1GB", 1024, 3)]:
        path = f"{c}/large.txt" if n is None else f"{tmp}/prose-{label}.txt"
        cmds = [("tilo", t(path)), ("enscript", ens(path))]
        if label in ("1GB",):
            cmds.append(("cp", ["cp", path, f"{o}/copy"]))
        make = None if n is None else (lambda path=path, n=n: cut_prose(path, n * MB))
        g.append(Group(f"size-{label}", f"prose, {label}", lambda path=path: size(path), cmds,
                       runs=runs, rss=["tilo"], make=make))

    for n in (2000, 20000, 30000):
        folder = small if n == 2000 else f"{tmp}/files{n}"
        runs = 5 if n > 2000 else None
        make = None if n == 2000 else (lambda folder=folder, n=n: small_files(folder, n))
        g.append(Group(f"files-{n}-pt", f"{n} files, box header with %pt",
                       lambda folder=folder: size(folder),
                       [("tilo %pt", t("*.txt", exe=pt)), ("tilo", t("*.txt")),
                        ("enscript", f"enscript -q -U4 -MLetter -o {o}/e.ps *.txt")],
                       cwd=folder, runs=runs, rss=["tilo %pt", "tilo"], make=make))
    for name, path, extra in [("cheaders-pt", f"{c}/cheaders.txt", ()),
                              ("prose-pt", f"{c}/prose.txt", ()),
                              ("prose-W-J-pt", f"{c}/prose.txt", ("-W", "-J")),
                              ("longlines-pt", f"{c}/longlines.txt", ())]:
        g.append(Group(name, f"`{os.path.basename(path)}` {' '.join(extra)}, %pt", size(path),
                       [("tilo %pt", t(path, *extra, exe=pt)), ("tilo", t(path, *extra))],
                       rss=["tilo %pt"]))

    h = f"{c}/cheaders.txt"
    g.append(Group("highlight", "`cheaders.txt`, highlighted as C", size(h),
                   [("tilo --highlight", t(h, "--highlight=C")),
                    ("enscript -E", ens(h, "-Ec")), ("tilo plain", t(h))],
                   rss=["tilo --highlight"]))
    p = f"{c}/prose.txt"
    g.append(Group("pdf", "`prose.txt` as PDF", size(p),
                   [("tilo -Dpdf:", t(p, dev=f"-Dpdf:{o}/t.pdf")),
                    ("enscript | ps2pdf", f"enscript -q -U4 -MLetter -o - {p} | ps2pdf - {o}/e.pdf")],
                   runs=5, rss=["tilo -Dpdf:"]))
    return g


def ms(r):
    return r["median"] * 1000


def report(done, tmp):
    cpu = sh("grep -m1 'model name' /proc/cpuinfo | cut -d: -f2")
    lines = ["# Speed: every input against its peer", "",
             "Made by `bench/speed.sh` (bench/speed.py). Each group is one hyperfine run: tilo and "
             "its peer on the same input, one warm-up, the commands' runs one after the other; "
             "all times are medians in milliseconds. Peak RSS is tilo's maximum resident set "
             "size (`/usr/bin/time -f %M`). The load average (1, 5, 15 minutes) is given before / "
             "after each group: the machine is shared with other engineers' builds, so a group "
             "whose standard deviation is large was run again.", "",
             f"Machine: {cpu}, {os.cpu_count()} cores, {platform.system()} {platform.release()}; "
             f"{sh('hyperfine --version')}; {sh('enscript --version | head -1')}; "
             f"{sh('gs --version | head -1') and 'Ghostscript ' + sh('gs --version')}.", "",
             "| group | input | MB | tilo | peer | peer / tilo | other | tilo peak RSS (MB) | targets | "
             "load |",
             "|---|---|---:|---:|---:|---:|---|---:|---|---|"]
    for g in done:
        names = list(g.results)
        first = g.results[names[0]]
        peer = g.results[names[1]]
        others = "; ".join(f"{n} {ms(g.results[n]):.1f}" for n in names[2:])
        if g.name.endswith("-pt"):
            others += f" (%pt costs {ms(first) / ms(peer) - 1:+.0%})"
        if "cp" in g.results:
            others += f" (tilo is {ms(g.results['cp']) / ms(first):.2f} of cp's speed)"
        peaks = ", ".join(f"{v:.2f}" if v else "?" for v in g.peaks.values())
        if g.name == "pdf" and os.path.exists(f"{tmp}/pdf-tilo.pdf"):
            a, b = os.path.getsize(f"{tmp}/pdf-tilo.pdf"), os.path.getsize(f"{tmp}/pdf-e.pdf")
            g.extra = f"PDF sizes: tilo {a} bytes, enscript | ps2pdf {b} bytes ({a / b:.2f} times)."
            save(g)
        lines.append(f"| {g.name} | {g.what} | {g.size / 1e6:.1f} | {ms(first):.1f} | "
                     f"{ms(peer):.1f} | {ms(peer) / ms(first):.2f} | {others} | {peaks} | "
                     f"{verdicts(g)} | {g.load} |")
    lines += ["", "Growth with the input (prose): tilo's median per MB.", "",
              "| input | MB | tilo (ms) | ms per MB | enscript ms per MB |", "|---|---:|---:|---:|---:|"]
    for g in done:
        if g.name.startswith("size-"):
            t, e = ms(g.results["tilo"]), ms(g.results["enscript"])
            lines.append(f"| {g.name} | {g.size / 1e6:.1f} | {t:.1f} | {t / (g.size / 1e6):.2f} | "
                         f"{e / (g.size / 1e6):.2f} |")
    lines += ["", "## Command lines and hyperfine's tables", ""]
    for g in done:
        lines += [f"### {g.name}", ""]
        if g.cwd:
            lines += [f"In the folder of the files ({g.what}):", ""]
        for name, cmd in g.commands:
            line = cmd if isinstance(cmd, str) else shlex.join(cmd)
            lines.append("    " + line.replace(tmp, "/tmp").replace(ROOT + "/", ""))
        lines += ["", open(f"{OUT}/{g.name}.md").read().strip().replace(tmp, "/tmp"), ""]
        if g.extra:
            lines += [g.extra, ""]
    return "\n".join(lines) + "\n"


def main():
    again = "--report" in sys.argv[1:]  # the report of the runs saved in bench/out/speed
    wanted = set(a for a in sys.argv[1:] if a != "--report")
    tmp = tempfile.mkdtemp(prefix="tilo-speed.")
    try:
        done = []
        for g in groups(tmp):
            if wanted and g.name not in wanted:
                continue
            if again:
                if load_saved(g):
                    done.append(g)
                continue
            run_group(g, tmp)
            if g.name == "pdf":
                subprocess.run(f"mkdir -p {tmp}/o && " + shlex.join(g.commands[0][1]) +
                               f" >/dev/null && cp {tmp}/o/t.pdf {tmp}/pdf-tilo.pdf && " +
                               g.commands[1][1] + f" && cp {tmp}/o/e.pdf {tmp}/pdf-e.pdf",
                               shell=True, check=True)
            done.append(g)
            # The inputs made for one group go as soon as it is measured.
            if g.name.startswith("size-") and os.path.exists(f"{tmp}/prose-{g.name[5:]}.txt"):
                os.remove(f"{tmp}/prose-{g.name[5:]}.txt")
        text = report(done, tmp)
        target = os.path.join(HERE, "RESULTS.md") if not wanted or again else \
            os.path.join(OUT, "RESULTS.md")
        open(target, "w").write(text)
        print(text)
        print(f"written to {target}")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
