#!/bin/bash
# Pictures of a job against the usual Linux way to the same pictures, side by side on the 5 MB
# prose file of the corpus:
#   PDF: tilo making the 2 x 2 job into a PDF (-Dpdf:), against enscript -U4 piped into ps2pdf;
#   PNG: tilo making the job's one-bit 300 dpi PNG sides (-Dpng:), against Ghostscript rendering
#        the same number of one-bit 300 dpi sides from enscript's PDF.
# Also the sizes of both PDFs and tilo's peak memory. Writes bench/render_results.md.
#
#   bench/render.sh           HYPERFINE_ARGS="--runs 3" bench/render.sh
#
# Needs hyperfine, enscript, ghostscript (ps2pdf, gs), poppler-utils (pdfinfo) and /usr/bin/time.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
for tool in hyperfine enscript ps2pdf gs pdfinfo python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "render.sh: $tool is missing" >&2; exit 1; }
done

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j4 --target tilo >/dev/null
tilo=build-bench/tilo

corpus=${CORPUS:-bench/corpus}
[ -f "$corpus/prose.txt" ] || bench/make_corpus.sh "$corpus"
input=$corpus/prose.txt

out=bench/out
mkdir -p "$out"
tmp=${TMPDIR:-/tmp}/tilo-render-bench.$$
mkdir -p "$tmp/png" "$tmp/gs"
trap 'rm -rf "$tmp"' EXIT

# The sides of the job and enscript's PDF, for the Ghostscript run and the sizes.
$tilo -NoM -D"pdf:$tmp/tilo.pdf" -C2 -R2 "$input" >/dev/null
sides=$(pdfinfo "$tmp/tilo.pdf" | awk '/^Pages:/ {print $2}')
enscript -q -U4 -MLetter -o - "$input" | ps2pdf - "$tmp/enscript.pdf"

pdf_tilo="$tilo -NoM -Dpdf:$tmp/tilo.pdf -C2 -R2 $input >/dev/null"
pdf_enscript="enscript -q -U4 -MLetter -o - $input | ps2pdf - $tmp/enscript-run.pdf"
png_tilo="$tilo -NoM -Dpng:$tmp/png/side -C2 -R2 $input >/dev/null"
png_gs="gs -q -dNOPAUSE -dBATCH -sDEVICE=pngmono -r300 -dFirstPage=1 -dLastPage=$sides -sOutputFile=$tmp/gs/%d.png $tmp/enscript.pdf"

# shellcheck disable=SC2086
hyperfine --warmup 1 --runs 3 ${HYPERFINE_ARGS:-} --export-markdown "$out/render-pdf.md" \
  -n "tilo PDF" "$pdf_tilo" -n "enscript | ps2pdf" "$pdf_enscript"
# shellcheck disable=SC2086
hyperfine --warmup 1 --runs 3 ${HYPERFINE_ARGS:-} --export-markdown "$out/render-png.md" \
  -n "tilo PNG" "$png_tilo" -n "gs PNG" "$png_gs"

rss_pdf=$(/usr/bin/time -v $tilo -NoM -Dpdf:"$tmp/tilo.pdf" -C2 -R2 "$input" 2>&1 >/dev/null |
  awk -F': ' '/Maximum resident set size/ {print $2}')
rss_png=$(/usr/bin/time -v $tilo -NoM -Dpng:"$tmp/png/side" -C2 -R2 "$input" 2>&1 >/dev/null |
  awk -F': ' '/Maximum resident set size/ {print $2}')
size_tilo=$(wc -c <"$tmp/tilo.pdf")
size_enscript=$(wc -c <"$tmp/enscript.pdf")

{
  echo "# Pictures of a job: measured by bench/render.sh"
  echo
  echo "Input: $input ($(wc -c <"$input") bytes), a 2 x 2 job of $sides sides."
  echo
  echo "## PDF"
  echo
  cat "$out/render-pdf.md"
  echo
  echo "PDF size: tilo $size_tilo bytes, enscript and ps2pdf $size_enscript bytes."
  echo
  echo "## PNG, one bit per dot at 300 dpi, $sides sides"
  echo
  cat "$out/render-png.md"
  echo
  echo "Peak resident memory of tilo: PDF ${rss_pdf} KB, PNG ${rss_png} KB."
} >bench/render_results.md
cat bench/render_results.md
