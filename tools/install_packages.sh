#!/usr/bin/env bash
# Installs the Debian or Ubuntu packages that a build of TILO needs, whatever of them is missing:
#   program  the program: CMake, make, a C++20 compiler, pkg-config, ncursesw, cairo and libpng
#   printer-app  those, and PAPPL with libjpeg for the Printer Application tilo-printer-app
#   tests    the program and its test suite: GoogleTest, tmux, CUPS (the tests start a private
#            cupsd), poppler-utils, groff, KDE's highlighting library for --highlight, and PAPPL
#            with libjpeg, ipptool and Chromium for the Printer Application and its tests
#   ci       the tests and the rest of .ci/run: clang with its fuzzer runtime, clang-format,
#            git, and FreeType with the DejaVu fonts for the glyph generator
# Each need is looked for as a file or a command, so a machine that has everything (a
# developer's, however its tools came there) is not touched: apt is not run at all then.
# Otherwise apt-get update, then apt-get install --no-install-recommends of just the missing
# packages (no recommended extras such as avahi or cups-browsed), through sudo when not root.
set -euo pipefail

usage() {
  echo "usage: $0 program|printer-app|tests|ci" >&2
  exit 2
}
[ $# -eq 1 ] || usage
mode=$1
case $mode in program | printer-app | tests | ci) ;; *) usage ;; esac

missing=()
# need PACKAGE TEST...: PACKAGE is missing unless the test succeeds.
need() {
  local package=$1
  shift
  "$@" >/dev/null 2>&1 || missing+=("$package")
}
exists() { [ -e "$1" ]; }
any() {  # any PATTERN: some file matches the glob pattern
  compgen -G "$1" >/dev/null
}

find_missing() {
  missing=()
  need cmake command -v cmake
  need make command -v make
  need g++ command -v g++
  need pkg-config command -v pkg-config
  need libncurses-dev exists /usr/include/ncursesw/curses.h
  need libcairo2-dev exists /usr/include/cairo/cairo.h
  need libpng-dev exists /usr/include/png.h
  [ "$mode" = program ] && return
  # The Printer Application: PAPPL and libjpeg.
  need libpappl-dev exists /usr/include/pappl/pappl.h
  need libjpeg-dev exists /usr/include/jpeglib.h
  [ "$mode" = printer-app ] && return
  need libgtest-dev exists /usr/include/gtest/gtest.h
  need tmux command -v tmux
  # The spooler tests: cupsd, the client programs, the socket backend and libcups.
  need cups-daemon exists /usr/sbin/cupsd
  need cups-client exists /usr/sbin/lpadmin
  need cups-client command -v lp
  need cups-client command -v cupstestppd
  need cups exists /usr/lib/cups/backend/socket
  need libcups2-dev exists /usr/include/cups/cups.h
  # The tests that read a PDF back, and the man page test.
  need poppler-utils command -v pdftotext
  need poppler-utils command -v pdftoppm
  need poppler-utils command -v pdfinfo
  need groff-base command -v groff
  # --highlight: KDE's syntax-highlighting library, on Qt 5.
  need libkf5syntaxhighlighting-dev \
    exists /usr/include/KF5/KSyntaxHighlighting/KSyntaxHighlighting/Repository
  # The Printer Application's tests: CUPS's ipptool and a headless browser for the web pages.
  need cups-ipp-utils command -v ipptool
  need chromium exists /usr/bin/chromium
  [ "$mode" = tests ] && return
  need git command -v git
  need clang command -v clang++
  need libclang-rt-dev any '/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a'
  need clang-format command -v clang-format
  need libfreetype-dev exists /usr/include/freetype2/ft2build.h
  need fonts-dejavu-core exists /usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf
  need fonts-dejavu-extra exists /usr/share/fonts/truetype/dejavu/DejaVuSansMono-Oblique.ttf
}

find_missing
if [ ${#missing[@]} -eq 0 ]; then
  echo "install_packages: everything for '$mode' is installed"
  exit 0
fi
# Each package once, in the order found.
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | awk '!seen[$0]++')

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "install_packages: missing ${missing[*]}; run this as root or install sudo" >&2
    exit 1
  fi
  as_root=(sudo)
fi
if ! command -v apt-get >/dev/null; then
  echo "install_packages: missing ${missing[*]}, and there is no apt-get to install them with" >&2
  exit 1
fi
echo "install_packages: installing ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends "${missing[@]}"

installed=("${missing[@]}")
find_missing
if [ ${#missing[@]} -gt 0 ]; then
  echo "install_packages: installed ${installed[*]}, yet still missing: ${missing[*]}" >&2
  exit 1
fi
echo "install_packages: everything for '$mode' is installed"
