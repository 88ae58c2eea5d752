#!/usr/bin/env bash
# Every manual page renders without a warning: its configured copy in the
# build folder, and the compressed page that cmake --install puts in place,
# which man finds by its name and renders as the same text.
#   man_test.sh SOURCE_DIR BUILD_DIR CMAKE
set -u
source=$1 build=$2 cmake=$3
command -v man > /dev/null || { echo "man is not installed: skipped"; exit 77; }
# A minimised system keeps a man that renders nothing.
probe=$(printf '.TH PROBE 1\n.SH NAME\nprobe \\- a page\n' | man -l - 2> /dev/null)
[[ "$probe" == *NAME* ]] || { echo "man renders no pages here: skipped"; exit 77; }
. "$source/tests/install/common.sh"

status=0
for name in $(pages "$source"); do
  built=$build/man/$name
  if [ ! -f "$built" ]; then
    echo "FAIL: $name has no configured copy in $build/man (run cmake again)"
    status=1
    continue
  fi
  warnings=$(MANWIDTH=80 man --warnings -l "$built" 2>&1 > "$build/man/$name.txt") ||
    { echo "FAIL: man could not render $name"; status=1; }
  if [ -n "$warnings" ]; then
    echo "FAIL: $name: $warnings"
    status=1
  fi
  for section in NAME SYNOPSIS DESCRIPTION 'EXIT STATUS' 'SEE ALSO'; do
    grep -qx "$section" "$build/man/$name.txt" ||
      { echo "FAIL: $name has no section $section"; status=1; }
  done
  echo "$name: $(wc -l < "$build/man/$name.txt") lines"
done

# The installed pages: compressed, found by name in the tree's man folder,
# rendered without a warning and as the configured copy is.
prefix=$scratch/prefix
install_into "$cmake" "$build" "$prefix"
manpath=$prefix/share/man
for name in $(pages "$source"); do
  section=${name##*.}
  installed=$manpath/man$section/$name.gz
  [ -f "$installed" ] || { echo "FAIL: $name is not installed as $installed"; status=1; continue; }
  found=$(man -M "$manpath" -w "$section" "${name%.*}" 2> /dev/null)
  [ "$found" = "$installed" ] ||
    { echo "FAIL: man finds '$found' for ${name%.*}($section), not $installed"; status=1; }
  warnings=$(MANWIDTH=80 man --warnings -l "$installed" 2>&1 > "$scratch/$name.txt") ||
    { echo "FAIL: man could not render the installed $name"; status=1; }
  if [ -n "$warnings" ]; then
    echo "FAIL: installed $name: $warnings"
    status=1
  fi
  MANWIDTH=80 man --warnings -M "$manpath" "$section" "${name%.*}" 2> /dev/null \
    > "$scratch/$name.by-name.txt"
  for rendering in "$scratch/$name.txt" "$scratch/$name.by-name.txt"; do
    cmp -s "$build/man/$name.txt" "$rendering" ||
      { echo "FAIL: the installed $name renders otherwise than its configured copy"; status=1; }
  done
  echo "installed $name.gz: found by man, $(wc -l < "$scratch/$name.txt") lines"
done
exit $status
