#!/usr/bin/env bash
# Run by the build after the asset builder: the synthesised sounds become Ogg Vorbis (the WAVs
# go), and every picture is made smaller without changing a pixel (optipng, jpegtran). Both are cached by the digest
# of what the builder drew, so a rebuild redoes only the files that changed.
#   finish_assets.sh ASSET_DIR CACHE_DIR
set -euo pipefail
assets=$1 cache=$2
mkdir -p "$cache/ogg" "$cache/png" "$cache/jpg"
jobs=${TM_JOBS:-4}

# One file: its cached result, or the tool's, then into the cache.
finish() {
  local file=$1 cache=$2 sum out
  sum=$(sha256sum "$file" | cut -c1-64)
  case $file in
    *.wav)
      out=${file%.wav}.ogg
      # A fixed stream serial number: the same sound gives the same bytes, build after build.
      [ -s "$cache/ogg/$sum.ogg" ] || { oggenc -Q -q 3 -s 1 -o "$cache/ogg/$sum.tmp" "$file" &&
        mv -f "$cache/ogg/$sum.tmp" "$cache/ogg/$sum.ogg"; }
      cp "$cache/ogg/$sum.ogg" "$out"
      rm -f "$file" ;;
    *.png)
      [ -s "$cache/png/$sum.png" ] || { optipng -quiet -o2 -strip all -out "$cache/png/$sum.tmp" "$file" &&
        mv -f "$cache/png/$sum.tmp" "$cache/png/$sum.png"; }
      cp "$cache/png/$sum.png" "$file" ;;
    *.jpg)  # the same picture, its Huffman tables fitted to it
      [ -s "$cache/jpg/$sum.jpg" ] || { jpegtran -optimize -copy none -outfile "$cache/jpg/$sum.tmp" "$file" &&
        mv -f "$cache/jpg/$sum.tmp" "$cache/jpg/$sum.jpg"; }
      cp "$cache/jpg/$sum.jpg" "$file" ;;
  esac
}
export -f finish
find "$assets/res" -type f \( -name '*.wav' -o -name '*.png' -o -name '*.jpg' \) -print0 |
  xargs -0 -r -n 8 -P "$jobs" bash -c 'for f in "$@"; do finish "$f" "'"$cache"'" || exit 255; done' _
