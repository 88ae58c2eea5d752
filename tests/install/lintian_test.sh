#!/usr/bin/env bash
# Debian's own checker on the built package: no error and no warning, but
# for those the package overrides with a reason written above the override;
# every override is used. Only lintian's notice about running as root is
# ignored. Skipped where lintian, cpack or dpkg-shlibdeps (dpkg-dev) are
# missing.
#   lintian_test.sh CPACK BUILD_DIR SOURCE_DIR VERSION
set -u
cpack=$1 build=$2 source=$3 version=$4
for tool in lintian "$cpack" dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" > /dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done
. "$source/tests/install/common.sh"
build_deb "$cpack" "$build" "$version"

# lintian's own verdict: an error or a warning that is not overridden
# ends it with status 2.
status=0
lintian --fail-on error,warning "$deb" > "$scratch/verdict" 2> "$scratch/errors" ||
  status=$?
notes=$(grep -vxF 'running with root privileges is not recommended!' "$scratch/errors")
[ -z "$notes" ] || fail "lintian says on standard error: $notes"
[ "$status" = 0 ] || { cat "$scratch/verdict"; fail "lintian ended with status $status"; }

# Every tag, the overridden ones with their reasons. (With the overrides
# shown, lintian counts them again for --fail-on.)
lintian --display-info --show-overrides --fail-on none "$deb" > "$scratch/tags" 2> /dev/null ||
  fail "lintian --show-overrides failed"
cat "$scratch/tags"
errors=$(grep -E '^[EW]: ' "$scratch/tags")
[ -z "$errors" ] || fail "lintian's errors and warnings: $errors"
stale=$(grep -E '(unused|mismatched)-override' "$scratch/tags")
[ -z "$stale" ] || fail "an override that covers nothing: $stale"
# An overridden tag is shown as O: after its reason (N: lines).
awk '/^N: / {reason = 1; next} /^O: / && !reason {print; bad = 1} {reason = 0}
     END {exit bad}' "$scratch/tags" > "$scratch/bare" ||
  fail "overridden without a reason: $(cat "$scratch/bare")"
echo "lintian: $(grep -c '^O: ' "$scratch/tags") overridden with a reason," \
     "$(grep -c '^I: ' "$scratch/tags") notes, no error or warning"
