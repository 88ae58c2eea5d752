#!/usr/bin/env python3
"""Draws one data file with pframe-plot and checks the diagram.

check_svg.py [--browser] [--png DEST] [--expect FILE] PFRAME_PLOT DATAFILE WORKDIR

Without --browser: the run succeeds, the SVG is well-formed XML with the four
panels and their drawing. With --browser: headless Chromium renders the SVG
to a PNG, which must have the document's size and show a drawing in every
panel (DEST receives a copy), and lays it out in a page where a script reads
every text element's box: no two may overlap by more than a touch, none
may cover an arrowhead (reckoned from the marker the browser draws at the
end of its line or arc) or a support symbol, and each stays inside its
panel. Exits 77 (skipped) when no browser is installed.

--expect FILE counts what matters among the texts the browser lays out. Each
line of FILE (after # comments) is one of
  PANEL VALUE TOLERANCE COUNT   COUNT value labels of PANEL read VALUE within
                                TOLERANCE
  left-out PANEL MOST           PANEL leaves out at most MOST labels (PANEL
                                all: the four together)
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zlib

SVG = "{http://www.w3.org/2000/svg}"
SKIP = 77


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def draw(binary, data, workdir):
    shutil.rmtree(workdir, ignore_errors=True)
    os.makedirs(workdir)
    svg = os.path.join(workdir, "diagram.svg")
    run = subprocess.run([binary, data, "-o", svg], capture_output=True, text=True,
                         timeout=60, stdin=subprocess.DEVNULL)
    if run.returncode != 0:
        fail("pframe-plot exited %d:\n%s%s" % (run.returncode, run.stdout, run.stderr))
    for heading in ("Support reactions", "Equilibrium", "Precision"):
        if heading not in run.stdout:
            fail("no %r in the output:\n%s" % (heading, run.stdout))
    return svg


def check_xml(svg):
    root = ET.parse(svg).getroot()  # raises on anything not well formed
    if root.tag != SVG + "svg":
        fail("root element is " + root.tag)
    width, height = int(root.get("width")), int(root.get("height"))
    panels = {g.get("id"): g for g in root.iter(SVG + "g") if g.get("id")}
    for name in ("frame", "axial", "shear", "moment"):
        if name not in panels:
            fail("no panel " + name)
    frame = panels["frame"]
    if not frame.findall(f"{SVG}line[@class='member']"):
        fail("no member drawn")
    if not [t for t in frame.iter(SVG + "text") if t.get("class") == "jointno"]:
        fail("no joint number")
    if not frame.findall(f"{SVG}polyline[@class='deformed']"):
        fail("no deformed shape")
    moment = panels["moment"]
    if not moment.findall(f"{SVG}polyline[@class='line-m']") and not any(
            (t.text or "").startswith("M is zero along every member")
            for t in moment.iter(SVG + "text")):
        fail("no moment diagram, and no note that M is zero")
    return width, height


def browser():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return None


def render(chromium, svg, width, height, png):
    with tempfile.TemporaryDirectory() as profile:
        command = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update",
                   "--disable-sync", "--user-data-dir=" + profile, "--hide-scrollbars",
                   "--window-size=%d,%d" % (width, height), "--screenshot=" + png]
        if os.geteuid() == 0:
            command.append("--no-sandbox")
        command.append("file://" + os.path.abspath(svg))
        run = subprocess.run(command, capture_output=True, text=True, timeout=90,
                             stdin=subprocess.DEVNULL)
        if run.returncode != 0 or not os.path.exists(png):
            fail("chromium exited %d:\n%s" % (run.returncode, run.stderr[-2000:]))


# Lays the SVG out in the browser and lists every text element's box.
LAYOUT = """<!DOCTYPE html><html><head><meta charset="utf-8">
<style>body { margin: 0; }</style></head><body>%s
<pre id="boxes"></pre><script>
const out = [];
for (const t of document.querySelectorAll("svg text")) {
  const r = t.getBoundingClientRect();
  const g = t.closest("g[id]"), frame = g && g.querySelector("rect.panel");
  const f = frame ? frame.getBoundingClientRect() : null;
  out.push([r.left, r.top, r.right, r.bottom, t.textContent,
            f ? [f.left, f.top, f.right, f.bottom] : null,
            g ? g.id : null, t.getAttribute("class")]);
}
// What no label may cover: every arrowhead, as the browser draws the marker
// at the end of its line or arc, and every support symbol.
const clear = [];
const marker = document.querySelector("svg marker");
if (marker) {
  const box = marker.viewBox.baseVal, scale = marker.markerWidth.baseVal.value / box.width;
  const refX = marker.refX.baseVal.value, refY = marker.refY.baseVal.value;
  const corners = (marker.querySelector("path").getAttribute("d").match(/-?[0-9.]+/g) || [])
      .map(Number);
  for (const e of document.querySelectorAll("svg [marker-end]")) {
    const total = e.getTotalLength();
    if (!(total > 0)) continue;
    const tip = e.getPointAtLength(total), back = e.getPointAtLength(Math.max(0, total - 0.5));
    let dx = tip.x - back.x, dy = tip.y - back.y;
    const l = Math.hypot(dx, dy) || 1;
    dx /= l, dy /= l;
    const m = e.getScreenCTM();
    const xs = [], ys = [];
    for (let k = 0; k + 1 < corners.length; k += 2) {
      const u = (corners[k] - refX) * scale, v = (corners[k + 1] - refY) * scale;
      const p = new DOMPoint(tip.x + u * dx - v * dy, tip.y + u * dy + v * dx).matrixTransform(m);
      xs.push(p.x), ys.push(p.y);
    }
    clear.push([Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys),
                "arrowhead of " + e.getAttribute("class")]);
  }
}
for (const e of document.querySelectorAll("svg .symbol")) {
  const r = e.getBoundingClientRect();
  clear.push([r.left, r.top, r.right, r.bottom, "support symbol"]);
}
document.getElementById("boxes").textContent = JSON.stringify({texts: out, clear: clear});
</script></body></html>"""

# Two boxes may touch: an overlap up to this many pixels either way is none.
TOUCH = 1.0


def text_boxes(chromium, svg):
    with open(svg, encoding="utf-8") as f:
        body = f.read()
    body = body[body.index("<svg"):]
    with tempfile.TemporaryDirectory() as profile:
        page = os.path.join(profile, "layout.html")
        with open(page, "w", encoding="utf-8") as f:
            f.write(LAYOUT % body)
        command = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update",
                   "--disable-sync", "--user-data-dir=" + os.path.join(profile, "p"),
                   "--dump-dom"]
        if os.geteuid() == 0:
            command.append("--no-sandbox")
        command.append("file://" + page)
        run = subprocess.run(command, capture_output=True, text=True, timeout=90,
                             stdin=subprocess.DEVNULL)
    start = run.stdout.find('<pre id="boxes">')
    if run.returncode != 0 or start < 0:
        fail("chromium exited %d without the boxes:\n%s" % (run.returncode, run.stderr[-2000:]))
    text = run.stdout[start + len('<pre id="boxes">'):run.stdout.index("</pre>", start)]
    text = text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", '"').replace("&amp;", "&")
    found = json.loads(text)
    return found["texts"], found["clear"]


def overlapping(boxes):
    pairs = []
    for i, a in enumerate(boxes):
        for b in boxes[i + 1:]:
            dx = min(a[2], b[2]) - max(a[0], b[0])
            dy = min(a[3], b[3]) - max(a[1], b[1])
            if dx > TOUCH and dy > TOUCH:
                pairs.append((a[4], b[4], round(dx, 1), round(dy, 1)))
    return pairs


def covering(boxes, clear):
    pairs = []
    for a in boxes:
        for b in clear:
            dx = min(a[2], b[2]) - max(a[0], b[0])
            dy = min(a[3], b[3]) - max(a[1], b[1])
            if dx > TOUCH and dy > TOUCH:
                pairs.append((a[4], b[4], [round(v, 1) for v in b[:4]]))
    return pairs


def check_labels(chromium, svg, width, height):
    boxes, clear = text_boxes(chromium, svg)
    if len(boxes) < 4:
        fail("only %d texts laid out" % len(boxes))
    for b in boxes:
        if b[0] < -TOUCH or b[1] < -TOUCH or b[2] > width + TOUCH or b[3] > height + TOUCH:
            fail("text %r outside the drawing: %r" % (b[4], b[:4]))
        # A panel's texts stay inside its frame: a long note must not run
        # into the next panel.
        f = b[5]
        if f and (b[0] < f[0] - TOUCH or b[1] < f[1] - TOUCH or
                  b[2] > f[2] + TOUCH or b[3] > f[3] + TOUCH):
            fail("text %r leaves its panel: %r, the panel %r" % (b[4], b[:4], f))
    pairs = overlapping(boxes)
    if pairs:
        fail("%d overlapping pairs of texts, the first: %s" % (len(pairs), pairs[:8]))
    covered = covering(boxes, clear)
    if covered:
        fail("%d texts over an arrowhead or a support symbol, the first: %s"
             % (len(covered), covered[:8]))
    return boxes, len(clear)


def left_out(boxes, panel):
    """The labels a panel says it leaves out ("N labels left out ...")."""
    count = 0
    for b in boxes:
        if (panel == "all" or b[6] == panel) and b[7] == "note" and " left out" in b[4]:
            count += int(b[4].split()[0])
    return count


def check_expected(boxes, path):
    with open(path, encoding="utf-8") as f:
        lines = [line.split("#")[0].split() for line in f]
    for words in (w for w in lines if w):
        if words[0] == "left-out":
            panel, most = words[1], int(words[2])
            found = left_out(boxes, panel)
            if found > most:
                fail("%s leaves out %d labels, more than %d" % (panel, found, most))
            print("%s: %d labels left out (at most %d)" % (panel, found, most))
            continue
        panel, value, tolerance, count = words[0], float(words[1]), float(words[2]), int(words[3])
        read = []
        for b in boxes:
            if b[6] != panel or b[7] != "value":
                continue
            try:
                number = float(b[4])
            except ValueError:
                continue
            if abs(number - value) <= tolerance:
                read.append(b[4])
        if len(read) != count:
            fail("%s: %d labels read %g within %g, not %d: %s"
                 % (panel, len(read), value, tolerance, count, read))
        print("%s: %g written %d time(s) as %s" % (panel, value, count, " ".join(read)))


def read_png(path):
    """Width, height and rows of RGB triples of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("not a PNG")
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    if depth != 8 or colour not in (2, 6) or interlace:
        fail("unexpected PNG layout %d/%d/%d" % (depth, colour, interlace))
    bpp = 3 if colour == 2 else 4
    raw, stride = zlib.decompress(idat), width * bpp
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if kind == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 255
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + previous[i]) & 255
        elif kind == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + previous[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b, c = previous[i], previous[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        previous = line
    return width, height, [[tuple(r[k:k + 3]) for k in range(0, stride, bpp)] for r in rows]


def check_png(png, width, height):
    w, h, rows = read_png(png)
    if (w, h) != (width, height):
        fail("the picture is %dx%d, the document %dx%d" % (w, h, width, height))
    # Every quarter holds one panel: each must show ink, not just paper.
    paper = {(255, 255, 255), (252, 252, 252)}
    total_coloured = 0
    for qy in range(2):
        for qx in range(2):
            ink = coloured = 0
            for y in range(qy * h // 2, (qy + 1) * h // 2, 2):
                for x in range(qx * w // 2, (qx + 1) * w // 2, 2):
                    r, g, b = rows[y][x]
                    if (r, g, b) not in paper:
                        ink += 1
                        if max(r, g, b) - min(r, g, b) > 60:
                            coloured += 1
            share = ink / (w * h / 16)
            # A diagram may be zero throughout (no axial force in a beam),
            # but the panel still shows the frame.
            if share < 0.005:
                fail("panel %d looks blank (%.4f inked)" % (2 * qy + qx + 1, share))
            total_coloured += coloured
    if total_coloured < 100:
        fail("no coloured drawing (%d pixels)" % total_coloured)
    # The deformed shape is blue, in the first panel.
    blue = sum(1 for y in range(0, h // 2, 2) for x in range(0, w // 2, 2)
               if rows[y][x][2] > 150 and rows[y][x][0] < 80)
    if blue < 20:
        fail("no deformed shape in the picture")


def main(argv):
    args, use_browser, copy = list(argv), False, None
    if args and args[0] == "--browser":
        use_browser = True
        args.pop(0)
    if args and args[0] == "--png":
        copy = args[1]
        args = args[2:]
    expect = None
    if args and args[0] == "--expect":
        expect = args[1]
        args = args[2:]
    if len(args) != 3:
        print(__doc__)
        return 2
    binary, data, workdir = args
    chromium = browser() if use_browser else None
    if use_browser and not chromium:
        print("SKIP: no chromium installed")
        return SKIP
    svg = draw(binary, data, workdir)
    width, height = check_xml(svg)
    if use_browser:
        png = os.path.join(workdir, "diagram.png")
        render(chromium, svg, width, height, png)
        check_png(png, width, height)
        boxes, clear = check_labels(chromium, svg, width, height)
        print("%d texts, none overlapping, none over the %d arrowheads and symbols"
              % (len(boxes), clear))
        if expect:
            check_expected(boxes, expect)
        if copy:
            shutil.copyfile(png, copy)
    print("ok: " + data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
