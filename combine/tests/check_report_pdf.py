"""A calculation report printed as a checker prints it: Chromium prints the
HTML page to PDF (--print-to-pdf), and the PDF is read back with poppler.

  - its text (pdftotext) holds each table's key values: the first and the
    last row of every table, and every row of the frame-wide maxima;
  - no table row is cut by a page break: every cell of every row stands
    whole on one page (pdftotext puts a form feed between pages);
  - nothing is wider than the page: in the page images (pdftoppm) the
    right margin beside the body is blank on every page;
  - the first page is kept as a PNG beside the PDF, to be looked at.

    check_report_pdf.py WORKDIR PROGRAM ARGUMENT... (the report is written
    to WORKDIR/report.html by --html)

Exits 77 (skipped) where Chromium or poppler is not installed.
"""
import html.parser
import pathlib
import re
import shutil
import subprocess
import sys

CHROMIUM = shutil.which("chromium") or shutil.which("chromium-browser")


class Rows(html.parser.HTMLParser):
    """Every table's rows, each a list of its cells' texts, by table."""

    def __init__(self):
        super().__init__()
        self.tables, self.row, self.cell, self.depth = [], None, None, 0
        self.heading, self.in_heading, self.headings = "", False, []
        self.skip = 0  # inside an inline drawing

    def handle_starttag(self, tag, attrs):
        if tag == "svg":
            self.skip += 1
        if self.skip:
            return
        classes = dict(attrs).get("class", "")
        if tag == "table" and classes in ("data", "facts"):
            self.tables.append([])
            self.headings.append(self.heading)
        elif tag in ("h2", "h3"):
            self.in_heading, self.heading = True, ""
        elif tag == "tr" and self.tables:
            self.row = []
        elif tag in ("td", "th") and self.row is not None:
            self.cell = ""

    def handle_endtag(self, tag):
        if tag == "svg":
            self.skip -= 1
        if self.skip:
            return
        if tag in ("h2", "h3"):
            self.in_heading = False
        elif tag in ("td", "th") and self.cell is not None:
            self.row.append(self.cell.strip())
            self.cell = None
        elif tag == "tr" and self.row is not None:
            self.tables[-1].append(self.row)
            self.row = None

    def handle_data(self, data):
        if self.skip:
            return
        if self.in_heading:
            self.heading += data
        elif self.cell is not None:
            self.cell += data


def words_of(text):
    return [w for w in re.split(r"\s+", text) if w]


def squeezed(text):
    """Text without blanks or hyphens: pdftotext joins a word that a line
    break cut at its hyphen without the hyphen."""
    return "".join(words_of(text)).replace("-", "")


def main():
    workdir = pathlib.Path(sys.argv[1]).resolve()
    command = sys.argv[2:]
    if not CHROMIUM or not shutil.which("pdftotext") or not shutil.which("pdftoppm"):
        print("Chromium or poppler-utils not installed")
        return 77
    shutil.rmtree(workdir, ignore_errors=True)
    workdir.mkdir(parents=True)
    page = workdir / "report.html"
    run = subprocess.run(command + ["--html", str(page)], cwd=workdir,
                         capture_output=True, text=True)
    if run.returncode != 0:
        print(run.stderr)
        return 1
    text = page.read_text(encoding="utf-8")
    failures = []
    if re.search(r"""(src|href)\s*=\s*["']?(https?:)?//""", text):
        failures.append("the page refers to the network")
    if "<script" in text:
        failures.append("the page needs a script")

    pdf = workdir / "report.pdf"
    subprocess.run([CHROMIUM, "--headless", "--disable-gpu", "--no-sandbox",
                    "--disable-background-networking", "--disable-component-update",
                    "--disable-sync", "--no-first-run",
                    f"--user-data-dir={workdir / 'chromium'}",
                    f"--print-to-pdf={pdf}", page.as_uri()],
                   capture_output=True, timeout=240)
    if not pdf.exists():
        print("Chromium printed no PDF")
        return 1
    # The text of each page, without blanks: a cell that wraps onto two
    # lines of one page still reads as one.
    raw = subprocess.run(["pdftotext", str(pdf), "-"], capture_output=True, text=True).stdout
    pages = [squeezed(p) for p in raw.split("\f")]
    whole = "".join(pages)

    parser = Rows()
    parser.feed(text)
    checked = 0
    for heading, rows in zip(parser.headings, parser.tables):
        body = [r for r in rows if r]
        if not body:
            continue
        keys = body[1:2] + body[-1:] if len(body) > 1 else body
        if heading.startswith("Frame-wide maxima"):
            keys = body
        for row in keys:
            for cell in row:
                if squeezed(cell) not in whole:
                    failures.append(f"{heading}: the PDF's text lacks {cell!r} of the row {row}")
        for row in body:
            cells = [squeezed(c) for c in row]
            if not any(all(c in p for c in cells) for p in pages):
                failures.append(f"{heading}: the row {row} stands on no one page")
            checked += 1

    # The right margin beside the body blank on every page (the browser's
    # own header and footer stand in the top and bottom margins).
    prefix = workdir / "page"
    subprocess.run(["pdftoppm", "-r", "30", "-gray", str(pdf), str(prefix)], check=True)
    images = sorted(workdir.glob("page*.pgm"))
    for image in images:
        data = image.read_bytes()
        head = data.split(b"\n", 3)
        width, height = (int(v) for v in head[1].split())
        pixels = head[3]
        margin = int(width * 0.035)  # 7 mm of 210
        for y in range(int(height * 0.06), int(height * 0.94)):
            row = pixels[y * width:(y + 1) * width]
            if min(row[width - margin:]) < 200:
                failures.append(f"{image.name}: something reaches into the right margin at row {y}")
                break
    subprocess.run(["pdftoppm", "-png", "-r", "60", "-f", "1", "-l", "1", str(pdf),
                    str(workdir / "first")], check=True)
    for image in images:
        image.unlink()

    for f in failures[:30]:
        print(f)
    print(f"{len(images)} pages, {len(parser.tables)} tables, {checked} rows; "
          f"first page: {next(workdir.glob('first*.png'))}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
