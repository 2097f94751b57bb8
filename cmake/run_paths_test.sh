#!/usr/bin/env bash
# No program or library of the build tree looks for libraries in a folder
# that depends on where it is started: every entry of its run path (RUNPATH
# or RPATH) is an absolute folder or one relative to the file itself
# ($ORIGIN). The loader reads an empty entry, ".", or any other relative one
# against the current folder.
# Usage: run_paths_test.sh BUILD_DIR
set -euo pipefail
build=$1
checked=0 wrong=0
while IFS= read -r -d '' file; do
  [ "$(head -c 4 "$file" | od -An -tx1 | tr -d ' \n')" = 7f454c46 ] || continue
  checked=$((checked + 1))
  while IFS= read -r path; do
    # The colon added keeps a last empty entry, which read drops.
    IFS=: read -r -a entries <<<"$path:"
    for entry in "${entries[@]}"; do
      case $entry in
        /* | '$ORIGIN' | '$ORIGIN'/* | '${ORIGIN}' | '${ORIGIN}'/*) ;;
        *)
          echo "$file: the run path \"$path\" has an entry relative to the current folder" >&2
          wrong=$((wrong + 1))
          break
          ;;
      esac
    done
  done < <(readelf -d "$file" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]$/\2/p')
done < <(find "$build" -type f \( -name '*.so' -o -name '*.so.*' -o -perm -u+x \) -print0)
if [ "$checked" -eq 0 ]; then
  echo "no ELF file found in $build" >&2
  exit 1
fi
[ "$wrong" -eq 0 ] || exit 1
echo "$checked ELF files: every run path entry is absolute or relative to the file"
