#!/usr/bin/env python3
"""The envelope drawing shows the frame as pframe-plot draws it.

check_envelope_frame.py [--browser] PFRAME_COMBINE COMBINATIONS WORKDIR SUPPORTS

Every panel of a quantity that is not zero draws SUPPORTS support symbols
(the frame's held joints, counted from its data by hand), a dot at each
rigid joint and no open circle: the frames it is run on are rigid
throughout, so a circle would say hinge where there is none. With
--browser, Chromium lays the drawing out: no two labels overlap and each
stays inside its panel. Exits 77 (skipped) without a browser.
"""
import os
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_envelope_svg as envelope  # noqa: E402
drawing = envelope.drawing
SVG = envelope.SVG


def main(argv):
    args, use_browser = list(argv), False
    if args and args[0] == "--browser":
        use_browser = True
        args.pop(0)
    if len(args) != 4:
        print(__doc__)
        return 2
    binary, plan, workdir, supports = args[0], args[1], args[2], int(args[3])
    chromium = drawing.browser() if use_browser else None
    if use_browser and not chromium:
        print("SKIP: no chromium installed")
        return drawing.SKIP
    svg, envelopes = envelope.draw(binary, plan, workdir)
    width, height = envelope.check_xml(svg, envelopes)
    root = ET.parse(svg).getroot()
    for g in root.iter(SVG + "g"):
        if not (g.get("id") or "").startswith("envelope-") or g.find(SVG + "rect") is None:
            continue
        symbols = [s for s in g.iter(SVG + "g") if s.get("class") == "symbol"]
        if len(symbols) != supports:
            drawing.fail("%s draws %d supports, not %d" % (g.get("id"), len(symbols), supports))
        if not g.findall(SVG + "circle[@class='rigidjoint']"):
            drawing.fail("%s draws no rigid joint" % g.get("id"))
        if g.findall(SVG + "circle[@class='hinge']"):
            drawing.fail("%s draws an open circle at a rigid joint" % g.get("id"))
        print("%s: %d supports, no hinge" % (g.get("id"), len(symbols)))
    if use_browser:
        boxes, _ = drawing.check_labels(chromium, svg, width, height)
        print("%d texts, none overlapping, %d labels left out"
              % (len(boxes), drawing.left_out(boxes, "all")))
    print("ok: " + plan)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
