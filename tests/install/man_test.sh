#!/usr/bin/env bash
# Every manual page renders without a warning, as its configured copy in the
# build folder (the one that is installed).
#   man_test.sh SOURCE_DIR BUILD_DIR
set -u
source=$1 build=$2
command -v man > /dev/null || { echo "man is not installed: skipped"; exit 77; }
# A minimised system keeps a man that renders nothing.
probe=$(printf '.TH PROBE 1\n.SH NAME\nprobe \\- a page\n' | man -l - 2> /dev/null)
[[ "$probe" == *NAME* ]] || { echo "man renders no pages here: skipped"; exit 77; }
status=0
for page in "$source"/man/*.1; do
  name=$(basename "$page")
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
exit $status
