#!/usr/bin/env bash
# Installs each deliverable's component into a prefix of its own and does its
# smallest useful step from there: the merchant example against the stand-in
# payment server (built with pkg-config as the README writes it, and with
# find_package), each dialog program started offscreen, the component
# registered into a store of the test's own with the installed registration
# command and unregistered again, a script host that creates the component by
# its ProgID and calls it by name against the stand-in (built with pkg-config
# as the README writes it, and with find_package), and a small program linked
# against the installed keyboard library; the three example programs asked
# for their usage and given an unknown option, and the two with options each
# of them with an empty value. Nothing installed may point into the build
# tree.
# Usage: install_kit_test.sh BUILD_DIR SOURCE_DIR KEY_IMAGES_DIR C_COMPILER CXX_COMPILER
#        [FLAGS...]
set -euo pipefail
build=$(cd "$1" && pwd) source=$2 images=$3 cc=$4 cxx=$5
shift 5
flags=("$@")
server=$build/sandbox/payment-server/payment-server
data=$source/sandbox/payment-server/sample-data.tsv

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset PKG_CONFIG_LIBDIR PKG_CONFIG_PATH LD_LIBRARY_PATH

install_component() {
  local prefix=$work/$1
  cmake --install "$build" --prefix "$prefix" --component "$1" >/dev/null
  # Every installed ELF file finds ours relative to itself, and all it needs.
  local file
  while IFS= read -r file; do
    if readelf -d "$file" 2>/dev/null | grep -E 'R(UN)?PATH' | grep -q -F "$build"; then
      echo "$file: its run path points into the build tree" >&2; return 1
    fi
    if ldd "$file" 2>/dev/null | grep -q "not found"; then
      ldd "$file" >&2; echo "$file: a library is not found" >&2; return 1
    fi
  done < <(find "$prefix" -type f \( -name '*.so*' -o -perm -u+x \) -exec sh -c \
             'head -c 4 "$1" | grep -q ELF' _ {} \; -print)
  if grep -r -I -l -F "$build" "$prefix" >&2; then
    echo "these installed files name the build tree" >&2; return 1
  fi
}

# A dialog program that starts and keeps running until it is stopped has
# found its libraries and shown its window.
start_dialog() {
  local status=0
  (cd "$1" && QT_QPA_PLATFORM=offscreen timeout 3 "$2") >"$work/dialog.log" 2>&1 || status=$?
  if [ "$status" -ne 124 ]; then
    cat "$work/dialog.log" >&2; echo "$2 ended by itself ($status)" >&2; return 1
  fi
  echo "$(basename "$2") started from $1"
}

# A program asked for its usage prints it with each of the names given and
# succeeds; given an unknown option, it names it and ends with 2, having
# printed nothing else.
check_command_line() {
  local program=$1 name status=0
  shift
  "$program" --help >"$work/out" 2>"$work/err" || status=$?
  if [ "$status" -ne 0 ] || [ -s "$work/err" ] || ! grep -q '^Usage: ' "$work/out"; then
    cat "$work/out" "$work/err" >&2; echo "$program --help ended with $status" >&2; return 1
  fi
  for name in --help "$@"; do
    grep -q -F -e "$name" "$work/out" || { echo "$program --help names no $name" >&2; return 1; }
  done
  status=0
  "$program" --no-such-option >"$work/out" 2>"$work/err" || status=$?
  if [ "$status" -ne 2 ] || [ -s "$work/out" ] || ! grep -q -F -e --no-such-option "$work/err"; then
    cat "$work/out" "$work/err" >&2; echo "$program --no-such-option ended with $status" >&2
    return 1
  fi
  echo "$(basename "$program") answers --help and names an unknown option"
}

# A program given a whole command line but for one option's empty value, for
# each option in turn, names that option and ends with 2, having printed
# nothing else.
check_empty_values() {
  local program=$1 line i status
  shift
  line=("$@")
  for ((i = 0; i < ${#line[@]}; i += 2)); do
    local emptied=("${line[@]}")
    emptied[i + 1]=
    status=0
    "$program" "${emptied[@]}" >"$work/out" 2>"$work/err" || status=$?
    if [ "$status" -ne 2 ] || [ -s "$work/out" ] || ! grep -q -F -e "${line[i]}" "$work/err"; then
      cat "$work/out" "$work/err" >&2; echo "$program with ${line[i]} '' ended with $status" >&2
      return 1
    fi
  done
  echo "$(basename "$program") names each option given an empty value"
}

echo "== Melvane"
# With pkg-config, as the example's own test does, then with find_package.
"$source/examples/install_test.sh" "$build" "$source" "$cc" "${flags[@]}" >/dev/null
echo "the example built with pkg-config: every step succeeded"
install_component Melvane
prefix=$work/Melvane
mkdir "$work/merchant"
cp "$source/examples/merchant_report.c" "$work/merchant/"
cat >"$work/merchant/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(MerchantReport C)
find_package(Melvane 1.0 REQUIRED)
add_executable(merchant_report merchant_report.c)
target_link_libraries(merchant_report PRIVATE Melvane::Melvane)
CMAKE
cmake -S "$work/merchant" -B "$work/merchant/build" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_C_FLAGS="${flags[*]}" >/dev/null
cmake --build "$work/merchant/build" >/dev/null
"$source/examples/run_example.sh" "$server" "$data" "$work/merchant/build/merchant_report" \
  >"$work/report.txt"
grep -q "Every step succeeded." "$work/report.txt" || { cat "$work/report.txt" >&2; exit 1; }
echo "the example built with find_package(Melvane): every step succeeded"
check_command_line "$work/merchant/build/merchant_report" --host --port --bank-key \
  --notification --branch --merchant --password --refund-key
check_empty_values "$work/merchant/build/merchant_report" --host 127.0.0.1 --port 443 \
  --bank-key "$source/tools/common/public.key" --notification "$data" --branch 0755 \
  --merchant 0000549999 --password 888888 --refund-key Rk7731
# The usage after a wrong option shows the defaults, not a password given.
"$work/merchant/build/merchant_report" --password s3cret --no-such-option >/dev/null \
  2>"$work/err" || true
if grep -q s3cret "$work/err" || ! grep -q -F "(default 888888)" "$work/err"; then
  cat "$work/err" >&2; echo "merchant_report's usage shows the password given" >&2; exit 1
fi

for program in Halvet Pellaro Brevon; do
  echo "== $program"
  install_component "$program"
done
mkdir "$work/halvet-data"
start_dialog "$work/halvet-data" "$work/Halvet/bin/Halvet"
start_dialog "$work/Pellaro" "$work/Pellaro/bin/Pellaro"
# The signature tester reads "public.key" from the folder it is started in.
start_dialog "$work/Brevon/share/merchant-kit" "$work/Brevon/bin/Brevon"
cmp "$work/Brevon/share/merchant-kit/public.key" "$source/tools/common/public.key"

echo "== Varnel"
install_component Varnel
# Registered into a store of the test's own from the installed files, the
# component is found by its ProgID at its installed path; unregistered, gone.
export COM_REGISTRY=$work/registry
"$work/Varnel/bin/register-component" "$work/Varnel/lib/libVarnel.so"
grep -q -F "Varnel.Melvane.1" "$COM_REGISTRY"
grep -q -F "$work/Varnel/lib/libVarnel.so" "$COM_REGISTRY"
"$work/Varnel/bin/register-component" --unregister "$work/Varnel/lib/libVarnel.so"
if grep -q -F "Varnel.Melvane" "$COM_REGISTRY"; then
  echo "the component is still registered" >&2; exit 1
fi

# A script host that creates the component by ProgID and calls it by name,
# built as the README writes it with pkg-config, then with find_package; each
# against the stand-in on port 443 of a loopback address of the test's own.
export COM_REGISTRY=$work/script-host-registry
"$source/examples/run_recipe.sh" "$source" "$build" "$work/recipe" varnel-pkg-config \
  "$cc" "$cxx" "${flags[@]}" >"$work/host.txt" 2>&1 || { cat "$work/host.txt" >&2; exit 1; }
grep -q "Every call succeeded." "$work/host.txt" || { cat "$work/host.txt" >&2; exit 1; }
echo "the script host built with pkg-config: every call succeeded"
rm "$COM_REGISTRY"
"$work/Varnel/bin/register-component" "$work/Varnel/lib/libVarnel.so" >/dev/null
mkdir "$work/host"
cp "$source/examples/script_host.cc" "$work/host/"
cat >"$work/host/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(ScriptHost CXX)
set(CMAKE_CXX_STANDARD 17)
find_package(Varnel 1.0 REQUIRED)
add_executable(script_host script_host.cc)
target_link_libraries(script_host PRIVATE Varnel::Varnel)
CMAKE
cmake -S "$work/host" -B "$work/host/build" -DCMAKE_PREFIX_PATH="$work/Varnel" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="${flags[*]}" >/dev/null
cmake --build "$work/host/build" >/dev/null
address=127.$((RANDOM % 254 + 1)).$((RANDOM % 256)).$((RANDOM % 254 + 1))
"$source/examples/run_example.sh" "$server" "$data" "$work/host/build/script_host" "$address" 443 \
  >"$work/host.txt"  || { cat "$work/host.txt" >&2; exit 1; }
grep -q "Every call succeeded." "$work/host.txt" || { cat "$work/host.txt" >&2; exit 1; }
echo "the script host built with find_package(Varnel): every call succeeded"
check_command_line "$work/host/build/script_host" --host --port --bank-key --notification
check_empty_values "$work/host/build/script_host" --host 127.0.0.1 --port 443 \
  --bank-key "$source/tools/common/public.key" --notification "$data"
unset COM_REGISTRY

echo "== Tastra"
install_component Tastra
export PKG_CONFIG_PATH=$work/Tastra/lib/pkgconfig
# shellcheck disable=SC2046
"$cxx" -std=c++17 "${flags[@]}" "$source/examples/keyboard_pad.cc" \
  $(pkg-config --cflags --libs tastra) -o "$work/keyboard_pad"
"$work/keyboard_pad" "$images" "$work/pad.png"
check_command_line "$work/keyboard_pad" KEY_IMAGES_DIR OUTPUT.png
echo "every component installed and ran from its own prefix"
