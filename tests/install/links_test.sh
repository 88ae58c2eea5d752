#!/usr/bin/env bash
# Every link of the documentation works, in the source and in the installed
# copy: the README, the news and every guide of docs/ are installed, as they
# are, at the same places relative to each other, and links.py follows each
# relative link of each installed .md file to its file and heading. First
# links.py itself must find the faults of a small tree made to hold one of
# each kind, and nothing else there.
#   links_test.sh PYTHON CMAKE BUILD_DIR SOURCE_DIR
set -u
python=$1 cmake=$2 build=$3 source=$4
. "$source/tests/install/common.sh"
links=$source/tests/install/links.py

# The checker on a tree whose faults are known: each broken line is named
# with its reason, and every sound link (a heading with code in it, the
# second of two equal headings, a picture, a link shown as code or inside a
# fence) passes; a link whose text runs over two lines is followed too.
tree=$scratch/tree
mkdir -p "$tree/docs" && touch "$tree/docs/p.svg" "$scratch/outside.md"
printf '# A heading\n' > "$tree/docs/a.md"
cat > "$tree/README.md" <<'EOF'
# Top

## A `code` heading

## Twice

## Twice

[ok](docs/a.md#a-heading) [ok](#a-code-heading) [ok](#twice-1) ![pic](docs/p.svg)
[gone](docs/none.md) [no heading](docs/a.md#nowhere) `[as code](none.md)`
[out](../outside.md) [web](https://example.org/) [picture's heading](docs/p.svg#x)

```
[fenced](none.md)
```
A [link over
two lines](docs/gone.md).
EOF
cat > "$scratch/want" <<EOF
10 links followed in 2 files under $tree
README.md:10: docs/none.md: no such file
README.md:10: docs/a.md#nowhere: no heading #nowhere in docs/a.md
README.md:11: ../outside.md: outside $tree
README.md:11: https://example.org/: a link out of the documentation
README.md:11: docs/p.svg#x: a heading asked of a file that has none
README.md:16: docs/gone.md: no such file
EOF
"$python" "$links" "$tree" > "$scratch/got" && fail "links.py passed a tree of broken links"
diff "$scratch/want" "$scratch/got" || fail "links.py does not find the faults it should"

# The source's documentation.
docs=(README.md NEWS.md)
for guide in "$source"/docs/*.md; do docs+=("docs/${guide##*/}"); done
(cd "$source" && "$python" "$links" . "${docs[@]}") || fail "a broken link in the source"

# The installed copy: every document as it is in the source, and every link
# of every installed .md file followed.
prefix=$scratch/prefix
install_into "$cmake" "$build" "$prefix"
docdir=$prefix/share/doc/pframe
for doc in "${docs[@]}"; do
  cmp -s "$source/$doc" "$docdir/$doc" || fail "$doc is not installed as it is in the source"
done
"$python" "$links" "$docdir" || fail "a broken link in the installed copy"
