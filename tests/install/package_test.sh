#!/usr/bin/env bash
# Builds the Debian package and checks it: its fields, that it lists the
# programs, the pages and the docs, and that the programs unpacked from it
# run the example as the golden run. Skipped where cpack, dpkg-deb or
# dpkg-shlibdeps (dpkg-dev) are missing.
#   package_test.sh CPACK BUILD_DIR SOURCE_DIR VERSION SANITIZED
set -u
cpack=$1 build=$2 source=$3 version=$4 sanitized=$5
for tool in "$cpack" dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" > /dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done
. "$source/tests/install/common.sh"

(cd "$build" && "$cpack" -G DEB -B "$scratch/package" > "$scratch/cpack.log" 2>&1) ||
  { cat "$scratch/cpack.log"; fail "cpack -G DEB failed"; }
debs=("$scratch"/package/pframe_"$version"_*.deb)
[ -f "${debs[0]}" ] || fail "no pframe_${version}_*.deb in $(ls "$scratch/package")"
deb=${debs[0]}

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
expected=(usr/bin/pframe usr/share/doc/pframe/README.md
          usr/share/doc/pframe/docs/signs.svg usr/share/doc/pframe/examples/PORTAL.DAT)
for companion in plot/pframe-plot check/pframe-check; do
  [ -x "$build/$companion" ] && expected+=("usr/bin/${companion#*/}")
done
for page in "$source"/man/*.1; do
  expected+=("usr/share/man/man1/$(basename "$page")")
done
check_listed "$scratch/files" "${expected[@]}"

root=$scratch/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
run_example "$root/usr/bin/pframe" "$root/usr/share/doc/pframe" "$source/tests/golden/portal"
if [ -x "$root/usr/bin/pframe-plot" ]; then
  "$root/usr/bin/pframe-plot" --version > /dev/null || fail "unpacked pframe-plot does not run"
fi
# pframe is linked statically, so it runs wherever the package installs.
if [ "$sanitized" != 1 ] && command -v readelf > /dev/null; then
  ! readelf -d "$root/usr/bin/pframe" | grep -q NEEDED ||
    fail "the packaged pframe needs shared libraries"
fi
echo "$(basename "$deb"): $(wc -l < "$scratch/files") entries; Depends: $depends"
