#!/usr/bin/env python3
"""A large frame's drawing keeps the values a reader looks for.

check_end_moments.py PFRAME PFRAME_PLOT DATA WORKDIR [PANEL|VALUE=COUNT[,...]...]

Runs pframe on DATA and reads its table of member end forces; draws DATA
with pframe-plot. In the M panel, every member's larger end moment, as
pframe prints it (the magnitude, which is how the panel writes a moment),
must be a label near that member (to one unit of the last digit, which the
panel writes once where two members' ends at a joint differ by it). Each
PANEL named (frame, axial, shear, moment) must say how many labels it leaves
out where it leaves any out, and leave out at most a tenth of the labels it
places. Each VALUE=COUNT: the frame panel writes the load value VALUE
exactly COUNT times (a load once, or once for its run).
"""
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"
# How far a member's label may stand from it, px: its diagram's largest
# ordinate (55), the gap beside it and half a label (up to 45 and 40), or a
# leader's length (up to 70 and half a label).
NEAR = 140


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def printed_end_moments(pframe, data, workdir):
    subprocess.run([pframe], input="%s\nRESULT.OUT\n" % os.path.basename(data), text=True,
                   cwd=workdir, capture_output=True, timeout=120, check=True)
    with open(os.path.join(workdir, "RESULT.OUT"), encoding="latin-1") as f:
        lines = f.read().splitlines()
    start = max(k for k, l in enumerate(lines) if re.match(r"\s*I\s+NI\s+QI\s+MI\s+NJ", l))
    out = {}
    for line in lines[start + 1:]:
        words = line.split()
        if len(words) == 7 and words[0].isdigit():
            mi, mj = words[3].lstrip("-"), words[6].lstrip("-")
            out[int(words[0])] = mi if float(mi) >= float(mj) else mj
        elif out and words:
            break
    return out


def main(argv):
    if len(argv) < 4:
        print(__doc__)
        return 2
    pframe, plot, data, workdir = argv[:4]
    words = [w for word in argv[4:] for w in word.split(",") if w]
    loads = dict(w.split("=") for w in words if "=" in w)
    panels = [w for w in words if "=" not in w]
    shutil.rmtree(workdir, ignore_errors=True)
    os.makedirs(workdir)
    local = os.path.join(workdir, os.path.basename(data))
    shutil.copy(data, local)
    moments = printed_end_moments(pframe, local, workdir)
    run = subprocess.run([plot, os.path.basename(data)], cwd=workdir, capture_output=True,
                         text=True, timeout=120, stdin=subprocess.DEVNULL)
    if run.returncode != 0:
        fail("pframe-plot exited %d:\n%s%s" % (run.returncode, run.stdout, run.stderr))
    svg = os.path.join(workdir, os.path.splitext(os.path.basename(data))[0] + ".svg")
    root = ET.parse(svg).getroot()
    groups = {g.get("id"): g for g in root.iter(SVG + "g") if g.get("id")}
    written = [(float(t.text), float(t.get("x")), float(t.get("y")))
               for t in groups["moment"].iter(SVG + "text") if t.get("class") == "value"]
    # The members as the panel draws them, in order, under their diagrams.
    ghosts = [tuple(float(l.get(a)) for a in ("x1", "y1", "x2", "y2"))
              for l in groups["moment"].iter(SVG + "line") if l.get("class") == "ghost"]

    def near(member, x, y):
        """Within NEAR px of the member: beside its diagram, or led from it."""
        x1, y1, x2, y2 = ghosts[member - 1]
        dx, dy = x2 - x1, y2 - y1
        t = max(0.0, min(1.0, ((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy or 1)))
        return ((x1 + t * dx - x) ** 2 + (y1 + t * dy - y) ** 2) ** 0.5 <= NEAR

    # Within one unit of the last digit: where members meet at a joint whose
    # moment pframe's rounding prints 37.824 at one end and 37.825 at the
    # other, the panel writes it once.
    missing = [(m, v) for m, v in sorted(moments.items())
               if float(v) != 0 and not any(abs(w - float(v)) <= 1.01e-3 and near(m, x, y)
                                            for w, x, y in written)]
    if missing:
        fail("%d members' largest end moments are not written: %r" % (len(missing), missing[:10]))
    print("every one of %d members' largest end moments is written" % len(moments))
    for name in panels:
        texts = [t for t in groups[name].iter(SVG + "text") if t.get("class") not in ("title", "note")]
        notes = [t.text for t in groups[name].iter(SVG + "text")
                 if t.get("class") == "note" and " left out" in (t.text or "")]
        left = int(notes[0].split()[0]) if notes else 0
        print("%s: %d labels placed, %d left out" % (name, len(texts), left))
        if 10 * left > len(texts):
            fail("%s leaves out %d labels, more than a tenth of the %d it places"
                 % (name, left, len(texts)))
    values = [t.text for t in groups["frame"].iter(SVG + "text") if t.get("class") == "loadvalue"]
    for value, count in sorted(loads.items()):
        if values.count(value) != int(count):
            fail("the frame panel writes the load %s %d times, not %s" % (value, values.count(value), count))
        print("load %s written %s times" % (value, count))
    print("ok: " + data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
