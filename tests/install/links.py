#!/usr/bin/env python3
"""Follows every link of the documentation under ROOT: each relative link of
each Markdown file (pictures included) must name a file inside ROOT, and a
link's #fragment a heading of the file it names. Links with a scheme are
refused: the installed documentation is read where no network may be.
Prints each broken link as FILE:LINE: ... and exits 1 if any.

    links.py ROOT [FILE.md ...]     (without files: every .md under ROOT)
"""
import pathlib
import re
import sys
import urllib.parse

# [text](target) and ![alt](target), an optional "title" after the target.
LINK = re.compile(r'!?\[(?:[^\[\]\\]|\\.)*\]\(\s*<?([^)\s>]*)>?(?:\s+"[^"]*")?\s*\)')
FENCE = re.compile(r'^\s*(```|~~~)')
CODE_SPAN = re.compile(r'(`+).+?\1')
HEADING = re.compile(r'^(#{1,6})\s+(.*?)\s*#*\s*$')


def slug(heading: str) -> str:
    """The anchor a heading gets as the common Markdown renderers make it:
    the text without its markup, lower case, punctuation dropped, each blank
    a hyphen."""
    text = re.sub(r'!?\[([^\]]*)\]\([^)]*\)', r'\1', heading)
    text = text.replace('`', '').lower()
    text = ''.join(c for c in text if c.isalnum() or c in ' -_')
    return text.replace(' ', '-')


def prose_lines(path: pathlib.Path):
    """(line number, text, text with its code spans blanked) of every line
    outside fenced code: a link shown as code is no link."""
    fenced = None
    for number, line in enumerate(path.read_text(encoding='utf-8').splitlines(), 1):
        fence = FENCE.match(line)
        if fence:
            if fenced is None:
                fenced = fence.group(1)
            elif fence.group(1) == fenced:
                fenced = None
            continue
        if fenced is None:
            yield number, line, CODE_SPAN.sub(lambda m: ' ' * len(m.group(0)), line)


def anchors(path: pathlib.Path, cache: dict) -> set:
    if path not in cache:
        seen, found = {}, set()
        for _, line, _ in prose_lines(path):
            heading = HEADING.match(line)
            if not heading:
                continue
            base = slug(heading.group(2))
            count = seen.get(base, 0)
            seen[base] = count + 1
            found.add(base if count == 0 else f'{base}-{count}')
        cache[path] = found
    return cache[path]


def check(root: pathlib.Path, files: list) -> list:
    root = root.resolve()
    broken, cache, followed = [], {}, 0
    for path in files:
        path = path.resolve()
        where = path.relative_to(root)
        # A link's text may run over lines, so the prose is searched whole.
        lines = {number: prose for number, _, prose in prose_lines(path)}
        prose = '\n'.join(lines.get(n, '') for n in range(1, max(lines, default=0) + 1))
        for match in LINK.finditer(prose):
            followed += 1
            target = match.group(1)
            number = prose.count('\n', 0, match.start()) + 1
            place = f'{where}:{number}: {target or "(empty)"}'
            fault = follow(root, path, target, cache)
            if fault:
                broken.append(f'{place}: {fault}')
    print(f'{followed} links followed in {len(files)} files under {root}')
    return broken


def follow(root: pathlib.Path, path: pathlib.Path, target: str, cache: dict) -> str:
    """What is wrong with the link TARGET of the file PATH, or ''."""
    parts = urllib.parse.urlsplit(target)
    if parts.scheme or parts.netloc:
        return 'a link out of the documentation'
    if not target:
        return 'a link to nothing'
    named = path
    if parts.path:
        named = (path.parent / urllib.parse.unquote(parts.path)).resolve()
        if root not in named.parents:
            return f'outside {root}'
        if not named.is_file():
            return 'no such file'
    if parts.fragment:
        if named.suffix != '.md':
            return 'a heading asked of a file that has none'
        if parts.fragment not in anchors(named, cache):
            return f'no heading #{parts.fragment} in {named.relative_to(root)}'
    return ''


def main(argv: list) -> int:
    root = pathlib.Path(argv[1])
    files = [pathlib.Path(f) for f in argv[2:]] or sorted(root.rglob('*.md'))
    if not files:
        print(f'no Markdown file under {root}')
        return 1
    broken = check(root, files)
    for line in broken:
        print(line)
    return 1 if broken else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
