#!/usr/bin/env bash
# Installs the build into a scratch prefix and runs the installed programs
# on the installed example: pframe's result file and console must be the
# golden run's, and nothing but the programs, the compressed pages and the
# docs (with the licence and the changelog) is installed.
#   install_test.sh CMAKE BUILD_DIR SOURCE_DIR VERSION
set -u
cmake=$1 build=$2 source=$3 version=$4
. "$source/tests/install/common.sh"

prefix=$scratch/prefix
install_into "$cmake" "$build" "$prefix"
(cd "$prefix" && find . -type f | sed 's|^\./||' | sort) > "$scratch/files"

# A program for each page of section 1, and every page compressed in the
# section its name ends with.
docdir=share/doc/pframe
expected=(share/doc/pframe/README.md share/doc/pframe/docs/signs.svg
          share/doc/pframe/examples/PORTAL.DAT
          share/doc/pframe/copyright share/doc/pframe/changelog.gz)
for program in $(programs "$source"); do
  expected+=("bin/$program")
done
if programs "$source" | grep -qx pframe-combine; then
  for file in "${combine_examples[@]}"; do
    expected+=("share/doc/pframe/examples/$file")
  done
fi
for page in $(pages "$source"); do
  expected+=("share/man/man${page##*.}/$page.gz")
done
check_listed "$scratch/files" "${expected[@]}"
unexpected=$(grep -E '^bin/' "$scratch/files" | sed 's|^bin/||' |
             grep -vxF "$(programs "$source")")
[ -z "$unexpected" ] || fail "installed beside the programs: $unexpected"
unexpected=$(grep -iE 'test|bench|fuzz|\.a$|/include/|/lintian/' "$scratch/files")
[ -z "$unexpected" ] || fail "installed but not for users: $unexpected"
unexpected=$(grep -E '^share/man/' "$scratch/files" | grep -v '\.gz$')
[ -z "$unexpected" ] || fail "a page installed uncompressed: $unexpected"

# One version: every page's title line and every companion's --version.
for page in "$prefix"/share/man/man*/*.gz; do
  check_gzip_9n "$page"
  zcat "$page" | grep -q "^\.TH .*$version" || fail "$page does not show version $version"
  ! zcat "$page" | grep -q '@[A-Z_]*@' || fail "$page has an unfilled @VARIABLE@"
done
for program in $(programs "$source" | grep -vx pframe); do
  [ "$("$prefix/bin/$program" --version)" = "$program $version" ] ||
    fail "$program --version does not say $version"
done

check_copyright "$prefix/$docdir/copyright" "$source"
check_changelog "$prefix/$docdir/changelog.gz" "$version" "$source"

run_example "$prefix/bin/pframe" "$prefix/$docdir" "$source/tests/golden/portal"

# The drawing of the installed example, beside its copy.
if [ -x "$prefix/bin/pframe-plot" ]; then
  mkdir "$scratch/plot" && cp "$prefix/$docdir/examples/PORTAL.DAT" "$scratch/plot/"
  (cd "$scratch/plot" && "$prefix/bin/pframe-plot" PORTAL.DAT > report) ||
    fail "installed pframe-plot failed on the example"
  grep -q '<svg' "$scratch/plot/PORTAL.svg" || fail "no drawing beside the example"
fi
if [ -x "$prefix/bin/pframe-combine" ]; then
  run_combine_example "$prefix/bin/pframe-combine" "$prefix/$docdir"
fi
echo "installed: $(wc -l < "$scratch/files") files; the example runs as the golden run"
