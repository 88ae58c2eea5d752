# Shared by the install, manual-page and package tests: a failure message, a
# scratch folder removed on exit, the user's install manifest kept, the
# Debian package built, the names of the pages and programs, the checks of a
# compressed file, of the copyright file and of the changelog, and a run of
# the bundled example by an installed pframe compared with the golden run of
# the same frame.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# keep_manifest BUILD_DIR: cmake --install and cpack both write
# BUILD_DIR/install_manifest.txt; the user's own is put back on exit, so
# that xargs rm < install_manifest.txt still removes what they installed and
# not this test's scratch tree or the package's /usr. (The tests that call
# this share a lock, so that none of them saves another's manifest.)
keep_manifest() {
  manifest=$1/install_manifest.txt
  if [ -f "$manifest" ]; then
    cp -p "$manifest" "$scratch/manifest"
    trap 'cp -p "$scratch/manifest" "$manifest"; rm -rf "$scratch"' EXIT
  else
    trap 'rm -f "$manifest"; rm -rf "$scratch"' EXIT
  fi
}

# install_into CMAKE BUILD_DIR PREFIX: cmake --install into PREFIX.
install_into() {
  keep_manifest "$2"
  "$1" --install "$2" --prefix "$3" > "$scratch/install.log" ||
    { cat "$scratch/install.log"; fail "cmake --install failed"; }
}

# build_deb CPACK BUILD_DIR VERSION: cpack -G DEB into the scratch folder;
# sets deb to the package's path.
build_deb() {
  keep_manifest "$2"
  (cd "$2" && "$1" -G DEB -B "$scratch/package" > "$scratch/cpack.log" 2>&1) ||
    { cat "$scratch/cpack.log"; fail "cpack -G DEB failed"; }
  local debs=("$scratch"/package/pframe_"$3"_*.deb)
  [ -f "${debs[0]}" ] || fail "no pframe_$3_*.deb in $(ls "$scratch/package")"
  deb=${debs[0]}
}

# pages SOURCE_DIR: every manual page under man/, as NAME.SECTION.
pages() {
  (cd "$1/man" && ls | grep -E '\.[1-9]$')
}

# programs SOURCE_DIR: the programs, one for each page of section 1.
programs() {
  pages "$1" | sed -n 's/\.1$//p'
}

# check_gzip_9n FILE: FILE is gzip data as gzip -9n writes it: no name and
# no time in the header (so the same text gives the same bytes), the best
# compression, and it unpacks.
check_gzip_9n() {
  local header
  header=$(od -An -tx1 -N10 "$1" | tr -s ' ' | sed 's/^ //; s/ $//')
  # Magic, deflate, no flags, time 0, the best compression, Unix.
  [ "$header" = "1f 8b 08 00 00 00 00 00 02 03" ] ||
    fail "$1 is not compressed as gzip -9n writes it: header $header"
  gzip -t "$1" || fail "$1 does not unpack"
}

# check_copyright FILE SOURCE_DIR: FILE is in Debian's machine-readable
# format, names the licence Expat and carries LICENSE's holder and notice.
check_copyright() {
  local file=$1 source=$2
  [ "$(head -n 1 "$file")" = \
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
    fail "$file: first line $(head -n 1 "$file")"
  local holder
  holder=$(sed -n 's/^Copyright (c) //p' "$source/LICENSE")
  grep -qxF "Copyright: $holder" "$file" || fail "$file does not name $holder"
  grep -qxF "License: Expat" "$file" || fail "$file names no Expat licence"
  # The stand-alone licence paragraph, its lines unindented and its " ."
  # lines empty again, is the notice of LICENSE from its first sentence on.
  sed -n '/^License: Expat$/{n; /^ /{:a; p; n; /^ /ba}}' "$file" |
    sed 's/^ //; s/^\.$//' > "$scratch/notice"
  sed -n '/^Permission is hereby granted/,$p' "$source/LICENSE" > "$scratch/licence"
  cmp "$scratch/licence" "$scratch/notice" ||
    fail "$file: the licence text is not LICENSE's"
}

# check_changelog FILE.gz VERSION SOURCE_DIR: a Debian changelog whose
# entries are the versions of NEWS.md's sections up to VERSION, newest first,
# with VERSION at the top; read by dpkg-parsechangelog where it is installed.
check_changelog() {
  local file=$1 version=$2 source=$3
  check_gzip_9n "$file"
  zcat "$file" > "$scratch/changelog"
  [ "$(head -n 1 "$scratch/changelog")" = "pframe ($version) unstable; urgency=medium" ] ||
    fail "$file: first line $(head -n 1 "$scratch/changelog")"
  local news
  news=$(sed -n 's/^## \([^ ]*\) .*/\1/p' "$source/NEWS.md" |
         while read -r v; do
           # v is at most version when version sorts last of the two.
           if [ "$(printf '%s\n%s\n' "$v" "$version" | sort -V | tail -n 1)" = "$version" ]
           then echo "$v"; fi
         done)
  [ "$(sed -n 's/^pframe (\([^)]*\)).*/\1/p' "$scratch/changelog")" = "$news" ] ||
    fail "$file: entries $(sed -n 's/^pframe (\([^)]*\)).*/\1/p' "$scratch/changelog" | tr '\n' ' ')against NEWS.md's $(echo $news)"
  if command -v dpkg-parsechangelog > /dev/null; then
    [ "$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)" = "$version" ] ||
      fail "$file: dpkg-parsechangelog does not read version $version"
    [ "$(dpkg-parsechangelog -l "$scratch/changelog" --format rfc822 --all |
         sed -n 's/^Version: //p')" = "$news" ] ||
      fail "$file: dpkg-parsechangelog does not read every entry"
  fi
}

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

# The combining companion's example, as installed beside PORTAL.DAT.
combine_examples=(portal.combo dead.dat imposed.dat wind.dat warming.dat)

# run_combine_example COMBINE DOCDIR: copies the combination file and its
# cases into a folder of its own and runs COMBINE there: status 0, nothing on
# standard error, a report of each of its four combinations and a data file
# for the one without its patterned case.
run_combine_example() {
  local combine=$1 docdir=$2 work file name
  work=$(mktemp -d "$scratch/combine.XXXXXX")
  for file in "${combine_examples[@]}"; do
    cp "$docdir/examples/$file" "$work/" || fail "no $file in $docdir/examples"
  done
  (cd "$work" && "$combine" portal.combo --data data > report 2> errors) ||
    fail "$combine failed on the example: $(cat "$work/errors")"
  [ ! -s "$work/errors" ] || fail "$combine on the example: $(cat "$work/errors")"
  for name in ULS1 ULS2 ULS3 SLS; do
    grep -q "^Combination $name = " "$work/report" ||
      fail "$combine: no combination $name in the example's report"
  done
  [ -f "$work/data/ULS3.DAT" ] || fail "$combine: no data file of ULS3"
}

# check_listed LIST PATH...: every PATH is a line of the file LIST.
check_listed() {
  local list=$1 path
  shift
  for path in "$@"; do
    grep -qxF "$path" "$list" || fail "$path missing"
  done
}
