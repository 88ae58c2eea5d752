# Shared by the install and package tests: a failure message, a scratch
# folder removed on exit, and a run of the bundled example by an installed
# pframe compared with the golden run of the same frame.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# run_example PFRAME DOCDIR GOLDEN: copies DOCDIR/examples/PORTAL.DAT into a
# folder of its own, runs PFRAME there with the golden typed lines, and
# compares the result file, the console and the status byte for byte.
run_example() {
  local pframe=$1 docdir=$2 golden=$3 work
  work=$(mktemp -d "$scratch/run.XXXXXX")
  cp "$docdir/examples/PORTAL.DAT" "$work/" || fail "no example in $docdir/examples"
  local status=0
  (cd "$work" && "$pframe" < "$golden/stdin" > console) || status=$?
  [ "$status" = "$(cat "$golden/status")" ] ||
    fail "$pframe ended with status $status"
  cmp "$golden/after/PORTAL.OUT" "$work/PORTAL.OUT" ||
    fail "$pframe: result file differs from the golden run"
  cmp "$golden/console" "$work/console" ||
    fail "$pframe: console differs from the golden run"
}

# check_listed LIST PATH...: every PATH is a line of the file LIST.
check_listed() {
  local list=$1 path
  shift
  for path in "$@"; do
    grep -qxF "$path" "$list" || fail "$path missing"
  done
}
