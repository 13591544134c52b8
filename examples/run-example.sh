#!/bin/sh
# Compiles the example, decompiles the image, and compiles the decompiled sources again.
#
# Usage: examples/run-example.sh [BUILD_DIRECTORY]
# The build directory holds the built programs, compiler/treva and decompiler/solvi. It is
# "build" at the top of the source tree unless given; a relative one is taken from the
# current directory. The script may be run from any directory.
# Each step runs in a fresh temporary directory; the script stops with a non-zero
# exit code at the first step that fails.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$(dirname "$here")/build}
case $build in
  /*) ;;
  *) build=$(pwd)/$build ;;
esac
treva=$build/compiler/treva
solvi=$build/decompiler/solvi
for program in "$treva" "$solvi"; do
  if [ ! -x "$program" ]; then
    echo "Program not found: $program (build the project first)" >&2
    exit 2
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/run-example.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/sources" "$work/decompiled" "$work/recompiled"
cp "$here"/src/*.qc "$work/sources/"

echo "== Compiling examples/src"
(cd "$work/sources" && "$treva" "$work/progs.dat")

echo "== Decompiling the image"
(cd "$work/decompiled" && "$solvi" "$work/progs.dat")

echo "== Compiling the decompiled sources"
cp "$work"/decompiled/* "$work/recompiled/"
(cd "$work/recompiled" && "$treva" "$work/progs2.dat")

echo "== Done: the example compiles, decompiles and compiles again"
