#!/usr/bin/env bash
# Installs the build into a scratch prefix and runs the installed programs
# on the installed example: pframe's result file and console must be the
# golden run's, and nothing but the programs, pages and docs is installed.
#   install_test.sh CMAKE BUILD_DIR SOURCE_DIR VERSION
set -u
cmake=$1 build=$2 source=$3 version=$4
. "$source/tests/install/common.sh"

# The user's own install keeps its manifest (xargs rm < install_manifest.txt
# must still remove what they installed, not this scratch prefix).
manifest=$build/install_manifest.txt
if [ -f "$manifest" ]; then
  cp -p "$manifest" "$scratch/manifest"
  trap 'cp -p "$scratch/manifest" "$manifest"; rm -rf "$scratch"' EXIT
else
  trap 'rm -f "$manifest"; rm -rf "$scratch"' EXIT
fi

prefix=$scratch/prefix
"$cmake" --install "$build" --prefix "$prefix" > "$scratch/install.log" ||
  { cat "$scratch/install.log"; fail "cmake --install failed"; }
(cd "$prefix" && find . -type f | sed 's|^\./||' | sort) > "$scratch/files"

# The programs: pframe and every companion that was built, nothing else.
expected=(bin/pframe share/doc/pframe/README.md share/doc/pframe/docs/signs.svg
          share/doc/pframe/examples/PORTAL.DAT)
for companion in plot/pframe-plot check/pframe-check; do
  [ -x "$build/$companion" ] && expected+=("bin/${companion#*/}")
done
for page in "$source"/man/*.1; do
  expected+=("share/man/man1/$(basename "$page")")
done
check_listed "$scratch/files" "${expected[@]}"
unexpected=$(grep -E '^bin/' "$scratch/files" | grep -vxE 'bin/pframe(-plot|-check)?')
[ -z "$unexpected" ] || fail "installed beside the programs: $unexpected"
unexpected=$(grep -iE 'test|bench|fuzz|\.a$|/include/' "$scratch/files")
[ -z "$unexpected" ] || fail "installed but not for users: $unexpected"

# One version: every page's title line and every companion's --version.
for page in "$prefix"/share/man/man1/*.1; do
  grep -q "^\.TH .*$version" "$page" || fail "$page does not show version $version"
  ! grep -q '@[A-Z_]*@' "$page" || fail "$page has an unfilled @VARIABLE@"
done
for companion in pframe-plot pframe-check; do
  if [ -x "$prefix/bin/$companion" ]; then
    [ "$("$prefix/bin/$companion" --version)" = "$companion $version" ] ||
      fail "$companion --version does not say $version"
  fi
done

docdir=$prefix/share/doc/pframe
run_example "$prefix/bin/pframe" "$docdir" "$source/tests/golden/portal"

# The drawing of the installed example, beside its copy.
if [ -x "$prefix/bin/pframe-plot" ]; then
  mkdir "$scratch/plot" && cp "$docdir/examples/PORTAL.DAT" "$scratch/plot/"
  (cd "$scratch/plot" && "$prefix/bin/pframe-plot" PORTAL.DAT > report) ||
    fail "installed pframe-plot failed on the example"
  grep -q '<svg' "$scratch/plot/PORTAL.svg" || fail "no drawing beside the example"
fi
echo "installed: $(wc -l < "$scratch/files") files; the example runs as the golden run"
