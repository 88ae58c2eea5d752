#!/usr/bin/env bash
# The changelog made from a news file: its entries from the build's version
# down, items wrapped to 80 columns, the characters a CMake list treats
# specially kept, the trailer's weekday right; and a build's version that the
# news lack, a section without a date or out of order, a day not in the
# calendar, a line that is no item, all refused with their line. Every
# expected changelog is written by hand: the weekdays are calendar facts
# (2000-01-01 was a Saturday, so 1999-12-31 a Friday; 2024-01-01 a Monday,
# so 2024-02-01 and 2024-02-29 Thursdays), the wrapping is counted (the
# first line of the third item ends in its 80th column).
#   changelog_test.sh CMAKE SOURCE_DIR VERSION
set -u
cmake=$1 source=$2 version=$3
. "$source/tests/install/common.sh"
maintainer="A Maintainer <a@example.org>"
status=0

# generate NEWS VERSION: the changelog on standard output, the script's
# message in $scratch/message; the script's status.
generate() {
  rm -f "$scratch/changelog"
  "$cmake" -DNEWS="$1" -DPACKAGE=pframe -DVERSION="$2" "-DMAINTAINER=$maintainer" \
           -DOUTPUT="$scratch/changelog" -P "$source/packaging/changelog.cmake" \
           > "$scratch/message" 2>&1 || return 1
  cat "$scratch/changelog"
}

# expect NAME NEWS VERSION: the changelog is standard input, byte for byte.
expect() {
  cat > "$scratch/$1.want"
  if ! generate "$2" "$3" > "$scratch/$1.got"; then
    echo "FAIL $1: refused: $(cat "$scratch/message")"
    status=1
  elif ! cmp -s "$scratch/$1.want" "$scratch/$1.got"; then
    echo "FAIL $1:"
    diff "$scratch/$1.want" "$scratch/$1.got"
    status=1
  fi
}

# refuse NAME NEWS VERSION PATTERN: refused with a message matching PATTERN
# (an extended regular expression), and no changelog written.
refuse() {
  if generate "$2" "$3" > /dev/null; then
    echo "FAIL $1: not refused"
    status=1
  elif ! tr '\n' ' ' < "$scratch/message" | tr -s ' ' | grep -qE "$4"; then
    echo "FAIL $1: the message does not match '$4': $(cat "$scratch/message")"
    status=1
  elif [ -e "$scratch/changelog" ]; then
    echo "FAIL $1: a changelog was written all the same"
    status=1
  fi
}

news=$scratch/NEWS.md
cat > "$news" <<'EOF'
# News

An introduction, which is not news.
- Nor is an item before the first section.

## 2.0.0 (2024-02-29)

- Short item with `code`; a semicolon, [brackets] and a back\slash.
- A long item that runs over several lines of the news file and is
  wrapped again to the changelog's width, its words never split and its
  blanks   squeezed to one.
- The first line of this item is exactly eighty columns wide: its last word is here, and the rest goes on.

## 1.0.0 (1999-12-31)

- First.
EOF

# The news' top section is the build's version.
expect top "$news" 2.0.0 <<'EOF'
pframe (2.0.0) unstable; urgency=medium

  * Short item with code; a semicolon, [brackets] and a back\slash.
  * A long item that runs over several lines of the news file and is wrapped
    again to the changelog's width, its words never split and its blanks
    squeezed to one.
  * The first line of this item is exactly eighty columns wide: its last word is
    here, and the rest goes on.

 -- A Maintainer <a@example.org>  Thu, 29 Feb 2024 00:00:00 +0000

pframe (1.0.0) unstable; urgency=medium

  * First.

 -- A Maintainer <a@example.org>  Fri, 31 Dec 1999 00:00:00 +0000
EOF

# The news run ahead of the build: the newer section stays out.
expect ahead "$news" 1.0.0 <<'EOF'
pframe (1.0.0) unstable; urgency=medium

  * First.

 -- A Maintainer <a@example.org>  Fri, 31 Dec 1999 00:00:00 +0000
EOF

# Three versions of one day: each an hour after the one below it, as
# Debian's checker wants the newest entry dated after the one before.
printf '%s\n' '## 1.2.0 (2024-01-01)' '- Third.' '' '## 1.1.0 (2024-01-01)' '- Second.' '' \
  '## 1.0.1 (2024-01-01)' '- First.' '' '## 1.0.0 (1999-12-31)' '- Older.' > "$scratch/day.md"
expect one-day "$scratch/day.md" 1.2.0 <<'EOF'
pframe (1.2.0) unstable; urgency=medium

  * Third.

 -- A Maintainer <a@example.org>  Mon, 01 Jan 2024 02:00:00 +0000

pframe (1.1.0) unstable; urgency=medium

  * Second.

 -- A Maintainer <a@example.org>  Mon, 01 Jan 2024 01:00:00 +0000

pframe (1.0.1) unstable; urgency=medium

  * First.

 -- A Maintainer <a@example.org>  Mon, 01 Jan 2024 00:00:00 +0000

pframe (1.0.0) unstable; urgency=medium

  * Older.

 -- A Maintainer <a@example.org>  Fri, 31 Dec 1999 00:00:00 +0000
EOF

refuse missing "$news" 1.5.0 'no section for 1\.5\.0'
# 1.0 is 1.0.0 to CMake, not to a Debian version or to the package.
refuse shorter "$news" 1.0 'no section for 1\.0,'

# write_news LINES...: a news file of the given lines, as $scratch/bad.md.
write_news() {
  printf '%s\n' "$@" > "$scratch/bad.md"
}
write_news '## 2.0.0' '' '- Undated.'
refuse undated "$scratch/bad.md" 2.0.0 'bad\.md:1: a section is headed'
write_news '## 1.0.0 (2024-02-01)' '- Old.' '' '## 2.0.0 (2024-02-29)' '- New.'
refuse order "$scratch/bad.md" 2.0.0 'bad\.md:4: 2\.0\.0 follows 1\.0\.0: newest first'
write_news '## 2.0.0 (2024-02-01)' '- New.' '' '## 1.0.0 (2024-02-29)' '- Old.'
refuse dates "$scratch/bad.md" 2.0.0 'bad\.md:4: 1\.0\.0 is dated after 2\.0\.0'
write_news '## 2.0.0 (2023-02-29)' '- Not a leap year.'
refuse calendar "$scratch/bad.md" 2.0.0 'bad\.md:1: no day 29 in month 2 of 2023'
write_news '## 2.0.0 (2024-13-01)' '- No such month.'
refuse month "$scratch/bad.md" 2.0.0 'bad\.md:1: no month 13'
write_news '## 2.0.0 (2024-02-29)' '- An item.' '' 'A paragraph.'
refuse paragraph "$scratch/bad.md" 2.0.0 'bad\.md:4: a change is an item'
write_news '## 2.0.0 (2024-02-29)' '' '## 1.0.0 (1999-12-31)' '- First.'
refuse empty "$scratch/bad.md" 2.0.0 'bad\.md:1: the section of 2\.0\.0 lists no change'

# The project's own news make the changelog of its version.
if ! generate "$source/NEWS.md" "$version" > /dev/null; then
  echo "FAIL NEWS.md: $(cat "$scratch/message")"
  status=1
fi
long=$(awk 'length > 80' "$scratch/changelog" 2> /dev/null)
[ -z "$long" ] || { echo "FAIL NEWS.md: lines beyond 80 columns: $long"; status=1; }
exit $status
