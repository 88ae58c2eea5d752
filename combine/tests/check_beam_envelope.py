#!/usr/bin/env python3
"""The envelope drawing of continuous beams under patterned imposed load: its
M panel labels every support moment and every span's greatest moment, each
equal to its closed form, with the combination and the spans loaded.

check_beam_envelope.py PFRAME_COMBINE WORKDIR [--browser]

The beams: 4 and 5 equal spans L = 5 m on simple supports (pinned at the
left, rollers elsewhere), imposed load q = 10 kN/m patterned span by span,
the one combination C = Q. With --browser, Chromium also lays the drawing
out: no two labels overlap.

The closed forms, by the three-moment equation for equal spans and constant
EI: M[i-1] + 4 M[i] + M[i+1] = -(q L^2 / 4) x (the loaded spans beside
support i), M = 0 at the ends. The matrix tridiag(1, 4, 1) has the
determinants 4, 15, 56, 209, so its inverse is
    4 spans: (1/56) [[15, -4, 1], [-4, 16, -4], [1, -4, 15]]
    5 spans: (1/209) [[56, -15, 4, -1], [-15, 60, -16, 4], ...] (symmetric).
A support's moment is most hogging with the spans whose column entry is
positive loaded; a span's sagging M(x) = q x (L - x) / 2 + Ma (1 - x/L) +
Mb x / L is greatest at x = L/2 + (Mb - Ma) / (q L), with the span loaded
and those that raise Ma and Mb. Four spans, by hand:
    B: spans 1 2 4, -(15 + 11 + 1)/224 = -27/224 qL^2;  C: spans 2 3,
    -(12 + 12)/224 = -3/28 qL^2;  span 1 with 1 3: Mb = -3/56 qL^2, x =
    25/56 L, 775/6272 - 150/6272 = 625/6272 qL^2;  span 2 with 2 4: Ma =
    -12/224, Mb = -8/224, x = 29/56 L, 505/6272 qL^2.
Five spans, from the same equations in exact fractions over every pattern
(32 of them; the hand check of B: row 1 of the inverse, (56, -15, 4, -1),
on the loads 2 1 1 1 of spans 1 2 4 gives -(112 - 15 + 4 - 1)/(4 x 209)
= -25/209):
    B, E -25/209 (spans 1 2 4 / 2 4 5);  C, D -93/836 (2 3 5 / 1 3 4);
    spans 1, 5: 289/2888 (1 3 5);  spans 2, 4: 913/11552 (2 4);  span 3:
    13/152 (1 3 5).
"""
import os
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "plot", "tests"))
import check_svg as drawing  # noqa: E402
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_envelope_svg as envelope  # noqa: E402

SVG = "{http://www.w3.org/2000/svg}"
L, Q = 5.0, 10.0
QL2 = Q * L * L
# (coefficient of q L^2 as a magnitude, the spans loaded), the supports
# first, then the spans.
EXPECTED = {
    4: [(27 / 224, "m1 m2 m4"), (3 / 28, "m2 m3"), (27 / 224, "m1 m3 m4"),
        (625 / 6272, "m1 m3"), (505 / 6272, "m2 m4"), (505 / 6272, "m1 m3"),
        (625 / 6272, "m2 m4")],
    5: [(25 / 209, "m1 m2 m4"), (93 / 836, "m2 m3 m5"), (93 / 836, "m1 m3 m4"),
        (25 / 209, "m2 m4 m5"), (289 / 2888, "m1 m3 m5"), (913 / 11552, "m2 m4"),
        (13 / 152, "m1 m3 m5"), (913 / 11552, "m2 m4"), (289 / 2888, "m1 m3 m5")],
}
# The printed end forces carry three decimals; the envelope works from them.
TOLERANCE = 4e-3


def beam(spans):
    lines = ["%d %d %d 0 %d" % (spans, spans + 1, spans, spans),
             "0 0 1" + "  1 0 1" * spans,
             "  ".join("%d %d" % (m, m + 1) for m in range(1, spans + 1)),
             "  ".join("%g 0" % (j * L) for j in range(spans + 1)),
             "  ".join("2E6 1E4" for _ in range(spans))]
    lines += ["%d 3 %g %g" % (m, L, -Q) for m in range(1, spans + 1)]
    return "\n".join(lines) + "\n"


def labels_of(svg, panel_id, classes=("value", "governing")):
    root = ET.parse(svg).getroot()
    for g in root.iter(SVG + "g"):
        if g.get("id") == panel_id:
            return [t.text or "" for t in g.iter(SVG + "text") if t.get("class") in classes]
    drawing.fail("no panel " + panel_id)


def check(binary, workdir, spans, chromium):
    folder = os.path.join(workdir, "spans%d" % spans)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    with open(os.path.join(folder, "q.dat"), "w") as f:
        f.write(beam(spans))
    plan = os.path.join(folder, "beam.combo")
    with open(plan, "w") as f:
        f.write("case Q q.dat pattern\ncombination C = Q\nenvelope E = C\n")
    svg = os.path.join(folder, "beam.svg")
    run = subprocess.run([binary, plan, "--svg", svg, "-o", os.path.join(folder, "beam.txt")],
                         capture_output=True, text=True, timeout=120, stdin=subprocess.DEVNULL)
    if run.returncode != 0:
        drawing.fail("pframe-combine exited %d:\n%s%s" % (run.returncode, run.stdout, run.stderr))
    envelope.check_xml(svg, ["E"])
    # N is zero along a beam under transverse load: one line of text, no panel.
    root = ET.parse(svg).getroot()
    axial = next(g for g in root.iter(SVG + "g") if g.get("id") == "envelope-E-N")
    if axial.find(SVG + "rect") is not None or "N is zero" not in "".join(
            t.text or "" for t in axial.iter(SVG + "text")):
        drawing.fail("%d spans: N, zero everywhere, is not one line of text" % spans)
    labels = labels_of(svg, "envelope-E-M")
    for coefficient, units in EXPECTED[spans]:
        value = coefficient * QL2
        found = [t for t in labels
                 if t.split(" ", 1)[0].replace(".", "", 1).isdigit()
                 and abs(float(t.split(" ", 1)[0]) - value) <= TOLERANCE
                 and t.endswith("C (Q: %s)" % units)]
        if not found:
            drawing.fail("%d spans: no label %.3f C (Q: %s) in the M panel; its labels: %r"
                         % (spans, value, units, labels))
        print("%d spans: %s (closed form %.4f)" % (spans, found[0], value))
    # The frame's extremes, the most hogging support and the greatest span
    # moment, stand out (class governing): the first support's coefficient
    # is the largest of the supports', the first span's of the spans'.
    governing = {t.split(" ", 1)[0] for t in labels_of(svg, "envelope-E-M", ("governing",))}
    supports = EXPECTED[spans][:spans - 1]
    for coefficient, _ in (max(supports), max(EXPECTED[spans][spans - 1:])):
        if "%.3f" % (coefficient * QL2) not in governing:
            drawing.fail("%d spans: %.3f is not marked as the frame's extreme: %r"
                         % (spans, coefficient * QL2, governing))
    if chromium:
        root = ET.parse(svg).getroot()
        width, height = int(root.get("width")), int(root.get("height"))
        boxes, _ = drawing.check_labels(chromium, svg, width, height)
        print("%d spans: %d texts, none overlapping" % (spans, len(boxes)))


def main(argv):
    args = [a for a in argv if a != "--browser"]
    if len(args) != 2:
        print(__doc__)
        return 2
    chromium = drawing.browser() if "--browser" in argv else None
    if "--browser" in argv and not chromium:
        print("SKIP: no chromium installed")
        return drawing.SKIP
    binary, workdir = args
    for spans in (4, 5):
        check(binary, workdir, spans, chromium)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
