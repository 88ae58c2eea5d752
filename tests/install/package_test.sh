#!/usr/bin/env bash
# Builds the Debian package and checks it: its fields, that it lists the
# programs, the compressed pages, the docs, the copyright file and the
# changelog, and that the programs unpacked from it run the example as the
# golden run. Skipped where cpack, dpkg-deb or dpkg-shlibdeps (dpkg-dev)
# are missing.
#   package_test.sh CPACK BUILD_DIR SOURCE_DIR VERSION SANITIZED
set -u
cpack=$1 build=$2 source=$3 version=$4 sanitized=$5
for tool in "$cpack" dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" > /dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done
. "$source/tests/install/common.sh"
build_deb "$cpack" "$build" "$version"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = pframe ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Section)" = science ] || fail "Section: $(field Section)"
field Maintainer | grep -qE '.+ <.+@.+>' || fail "Maintainer: $(field Maintainer)"
[ -n "$(field Description | sed -n 2p)" ] || fail "no long description"
depends=$(field Depends)
for library in libc6 libstdc++6; do
  [[ "$depends" == *"$library "* ]] || fail "Depends lacks $library: $depends"
done

dpkg-deb --contents "$deb" | awk '{print $NF}' | sed 's|^\./||' > "$scratch/files"
docdir=usr/share/doc/pframe
expected=($docdir/README.md $docdir/docs/signs.svg $docdir/examples/PORTAL.DAT
          $docdir/copyright $docdir/changelog.gz)
for program in $(programs "$source"); do
  expected+=("usr/bin/$program")
done
if programs "$source" | grep -qx pframe-combine; then
  for file in "${combine_examples[@]}"; do
    expected+=("$docdir/examples/$file")
  done
fi
for page in $(pages "$source"); do
  expected+=("usr/share/man/man${page##*.}/$page.gz")
done
# pframe is linked statically, as the faster start, and the package says so
# to lintian; a sanitizer build links it dynamically and needs no override.
overrides=usr/share/lintian/overrides/pframe
[ "$sanitized" != 1 ] && expected+=("$overrides")
check_listed "$scratch/files" "${expected[@]}"
unexpected=$(grep -E '^usr/share/man/.*[^/]$' "$scratch/files" | grep -v '\.gz$')
[ -z "$unexpected" ] || fail "a page packaged uncompressed: $unexpected"
unexpected=$(grep -vE '^usr/((share/)?|(bin|share/(doc|man|lintian))(/.*)?)$' "$scratch/files")
[ -z "$unexpected" ] || fail "packaged outside the package's folders: $unexpected"

root=$scratch/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
for page in "$root"/usr/share/man/man*/*.gz; do
  check_gzip_9n "$page"
done
check_copyright "$root/$docdir/copyright" "$source"
check_changelog "$root/$docdir/changelog.gz" "$version" "$source"
run_example "$root/usr/bin/pframe" "$root/$docdir" "$source/tests/golden/portal"
for program in $(programs "$source" | grep -vx pframe); do
  "$root/usr/bin/$program" --version > /dev/null || fail "unpacked $program does not run"
done
if [ -x "$root/usr/bin/pframe-combine" ]; then
  run_combine_example "$root/usr/bin/pframe-combine" "$root/$docdir"
fi
[ "$(field Description | grep -c pframe-combine)" -ge 1 ] || ! programs "$source" | grep -qx pframe-combine ||
  fail "the description does not name pframe-combine"
if [ "$sanitized" != 1 ] && command -v readelf > /dev/null; then
  ! readelf -d "$root/usr/bin/pframe" | grep -q NEEDED ||
    fail "the packaged pframe needs shared libraries"
  # Every override carries its reason: comment lines right above it.
  awk '/^#/ {reason = 1; next} NF && !reason {print "no reason above: " $0; bad = 1}
       {reason = 0} END {exit bad}' "$root/$overrides" || fail "$overrides"
  grep -qx 'pframe: statically-linked-binary \[usr/bin/pframe\]' "$root/$overrides" ||
    fail "$overrides does not cover the statically linked usr/bin/pframe"
fi
echo "$(basename "$deb"): $(wc -l < "$scratch/files") entries; Depends: $depends"
