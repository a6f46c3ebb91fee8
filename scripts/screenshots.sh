#!/usr/bin/env bash
# The gallery of every screen: the program's windows at 1024x768 and at 1920x1080, in every
# language the program carries, each on an X server of its own (ZandrexScreenGallery starts it).
# Pictures, the checks' findings and index.html go to <build>/screenshots/.
set -euo pipefail
build_dir=${1:-build}
gallery="$build_dir/bin/ZandrexScreenGallery"
out="$build_dir/screenshots"
rm -rf "$out"
mkdir -p "$out"
mapfile -t languages < <("$gallery" --languages)
for size in 1024x768 1920x1080; do
  for language in "${languages[@]}"; do
    "$gallery" "$out" "$size" "$language"
  done
done
echo "The gallery: $out/index.html"
