#!/usr/bin/env bash
# Runs a recipe of the README as written: the indented block that follows
# the line "<!-- recipe: NAME -->". It runs in WORK/top, where build/x64 is
# the build and examples/ and sandbox/ the repository's, with /opt/melvane
# standing for WORK/opt/melvane, the loopback address 127.0.0.44 for one of
# the test's own, and cc and c++ for the given compilers with the build's
# flags (the sanitizers' among them).
set -euo pipefail
usage="Usage: run_recipe.sh SOURCE_DIR BUILD_DIR WORK NAME C_COMPILER CXX_COMPILER [FLAGS...]
Runs the recipe NAME of SOURCE_DIR/README.md in WORK against the build BUILD_DIR,
with the compilers given and FLAGS added to each compiler call.
  --help  this text"
case ${1-} in
  --help) echo "$usage"; exit 0 ;;
  -*) printf 'run_recipe.sh: unknown option %s\n%s\n' "$1" "$usage" >&2; exit 2 ;;
esac
if [ $# -lt 6 ]; then
  printf 'run_recipe.sh: takes at least six arguments, not %d\n%s\n' $# "$usage" >&2
  exit 2
fi
source=$(cd "$1" && pwd) build=$(cd "$2" && pwd) work=$3 name=$4
# The compilers themselves, not the wrappers below of the same names.
cc=$(command -v "$5") cxx=$(command -v "$6")
shift 6

recipe=$(awk -v marker="<!-- recipe: $name -->" '
  $0 == marker { found = 1; next }
  found && /^    / { sub(/^    /, ""); print; started = 1; next }
  found && started { exit }
' "$source/README.md")
[ -n "$recipe" ] || { echo "README.md: no recipe $name" >&2; exit 1; }

mkdir -p "$work/top/build" "$work/bin" "$work/opt"
[ -e "$work/top/build/x64" ] || ln -s "$build" "$work/top/build/x64"
for folder in examples sandbox; do
  [ -e "$work/top/$folder" ] || ln -s "$source/$folder" "$work/top/$folder"
done
flags=
[ $# -eq 0 ] || flags=$(printf '%q ' "$@")
printf '#!/bin/bash\nexec %q %s"$@"\n' "$cc" "$flags" >"$work/bin/cc"
printf '#!/bin/bash\nexec %q %s"$@"\n' "$cxx" "$flags" >"$work/bin/c++"
chmod +x "$work/bin/cc" "$work/bin/c++"

recipe=${recipe//\/opt\/melvane/$work/opt/melvane}
recipe=${recipe//127.0.0.44/127.$((RANDOM % 254 + 1)).$((RANDOM % 256)).$((RANDOM % 254 + 1))}
cd "$work/top"
PATH=$work/bin:$PATH bash -euo pipefail -c "$recipe"
