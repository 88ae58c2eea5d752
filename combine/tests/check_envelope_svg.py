#!/usr/bin/env python3
"""Draws the envelopes of one combination file with pframe-combine and checks
the drawing.

check_envelope_svg.py [--browser] PFRAME_COMBINE COMBINATIONS WORKDIR

Without --browser: the run succeeds, the SVG is well-formed XML that starts
with pframe-combine's mark, with three panels (N, Q, M) for each envelope the
report names, each with its frame, its members and a band with its two lines,
or, for a quantity zero everywhere, the one line of text that says so. With
--browser: headless Chromium renders it to a PNG of the document's size, and
lays it out in a page where a script reads every text element's box: no two
may overlap by more than a touch, and each stays inside its panel (the layout
and its tolerances are the drawing test's of pframe-plot, imported from
plot/tests). Exits 77 (skipped) when no browser is installed.
"""
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "plot", "tests"))
import check_svg as drawing  # noqa: E402  the pframe-plot drawing's test

SVG = "{http://www.w3.org/2000/svg}"
MARK = '<?xml version="1.0" encoding="UTF-8"?>\n<!-- Drawn by pframe-combine'


def draw(binary, plan, workdir):
    shutil.rmtree(workdir, ignore_errors=True)
    os.makedirs(workdir)
    svg = os.path.join(workdir, "envelopes.svg")
    report = os.path.join(workdir, "report.txt")
    run = subprocess.run([binary, plan, "--svg", svg, "-o", report],
                         capture_output=True, text=True, timeout=120,
                         stdin=subprocess.DEVNULL)
    if run.returncode != 0:
        drawing.fail("pframe-combine exited %d:\n%s%s" % (run.returncode, run.stdout, run.stderr))
    with open(report, encoding="utf-8") as f:
        envelopes = re.findall(r"^Envelope (\S+) of ", f.read(), re.M)
    if not envelopes:
        drawing.fail("no envelope in the report")
    return svg, envelopes


def check_xml(svg, envelopes):
    with open(svg, encoding="utf-8") as f:
        if not f.read().startswith(MARK):
            drawing.fail("the drawing does not start with pframe-combine's mark")
    root = ET.parse(svg).getroot()  # raises on anything not well formed
    if root.tag != SVG + "svg":
        drawing.fail("root element is " + root.tag)
    width, height = int(root.get("width")), int(root.get("height"))
    panels = {g.get("id"): g for g in root.iter(SVG + "g") if g.get("id")}
    if len(panels) != 3 * len(envelopes):
        drawing.fail("%d panels for %d envelopes" % (len(panels), len(envelopes)))
    for name in envelopes:
        for quantity in ("N", "Q", "M"):
            panel = panels.get("envelope-%s-%s" % (name, quantity))
            if panel is None:
                drawing.fail("no panel of %s for envelope %s" % (quantity, name))
            zero = any("is zero along every member" in (t.text or "")
                       for t in panel.iter(SVG + "text"))
            if zero and panel.find(f"{SVG}rect[@class='panel']") is None:
                continue  # a quantity zero everywhere: one line of text
            if panel.find(f"{SVG}rect[@class='panel']") is None:
                drawing.fail("panel %s %s has no frame" % (name, quantity))
            if not panel.findall(f"{SVG}line[@class='member']"):
                drawing.fail("panel %s %s has no member" % (name, quantity))
            bands = panel.findall(f"{SVG}polygon[@class='band']")
            zero = any("is zero along every member" in (t.text or "")
                       for t in panel.iter(SVG + "text"))
            if not bands and not zero:
                drawing.fail("panel %s %s has no band, and no note that it is zero"
                             % (name, quantity))
            for cls in ("largest", "smallest"):
                if bands and not panel.findall(f"{SVG}polyline[@class='{cls}']"):
                    drawing.fail("panel %s %s has no line of the %s values"
                                 % (name, quantity, cls))
    return width, height


def main(argv):
    args, use_browser = list(argv), False
    if args and args[0] == "--browser":
        use_browser = True
        args.pop(0)
    if len(args) != 3:
        print(__doc__)
        return 2
    binary, plan, workdir = args
    chromium = drawing.browser() if use_browser else None
    if use_browser and not chromium:
        print("SKIP: no chromium installed")
        return drawing.SKIP
    svg, envelopes = draw(binary, plan, workdir)
    width, height = check_xml(svg, envelopes)
    if use_browser:
        png = os.path.join(workdir, "envelopes.png")
        drawing.render(chromium, svg, width, height, png)
        w, h, _ = drawing.read_png(png)
        if (w, h) != (width, height):
            drawing.fail("the picture is %dx%d, the document %dx%d" % (w, h, width, height))
        boxes, _ = drawing.check_labels(chromium, svg, width, height)
        print("%d texts, none overlapping, %d labels left out"
              % (len(boxes), drawing.left_out(boxes, "all")))
    print("ok: " + plan)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
