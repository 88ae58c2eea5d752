"""The forms of pframe-combine's report read as a script reads them: every
CSV table with csv.DictReader and the JSON document with json.load, each
value compared with the text report's, which prints it in pframe's fields
(F12.3, E13.4): a value of the tables is the text's within half a unit of
its last printed digit. And the calculation report of the four-span beam:
its frame-wide maxima against the three-moment equation.

    check_report.py tables PFRAME-COMBINE PLAN WORKDIR
    check_report.py beam   PFRAME-COMBINE PLAN WORKDIR
    check_report.py plot   PFRAME-PLOT PFRAME-COMBINE PFRAME-CHECK DATAFILE WORKDIR

The last: pframe-plot's JSON of one load case is a combination of
pframe-combine's document: the combination C = G of that one case has the
same values, REAL for REAL (a factor of 1 sums nothing and rounds nothing);
its reactions are the text report's, and its findings pframe-check's.
"""
import csv
import html.parser
import json
import math
import pathlib
import re
import shutil
import subprocess
import sys

FAILURES = []


def fail(message):
    FAILURES.append(message)


def close(text, value, what):
    """`value` (from a table or the document) against `text` as the report
    prints it: within half a unit of the last printed digit."""
    text = text.strip()
    if value is None:
        fail(f"{what}: the text has {text}, the table none")
        return
    if "E" in text:
        mantissa, exponent = text.split("E")
        digits = len(mantissa.split(".")[1])
        unit = 10.0 ** (int(exponent) - digits)
    else:
        unit = 10.0 ** -len(text.split(".")[1]) if "." in text else 1.0
        # The companions' own tables show seven significant digits at most,
        # zeros after them (120000000.000).
        if float(text) != 0:
            unit = max(unit, 10.0 ** (math.floor(math.log10(abs(float(text)))) - 6))
    if abs(float(text) - float(value)) > unit / 2 * (1 + 1e-6) + 1e-12:
        fail(f"{what}: text {text}, table {value}")


def run(program, plan, workdir, *words):
    out = subprocess.run([program, plan.name, *words], cwd=plan.parent,
                         capture_output=True, text=True)
    if out.returncode != 0:
        sys.exit(f"{program} {plan} {' '.join(words)}: status {out.returncode}\n{out.stderr}")
    return out.stdout


def text_combinations(report):
    """Each combination's tables as the text prints them: by name, a list of
    (displacement rows, force rows, reaction rows), one for a plain
    combination, the largest then the smallest for a patterned one."""
    found = {}
    name = None
    table = None
    for line in report.splitlines():
        m = re.match(r"Combination (\S+) = ", line)
        if m:
            name = m.group(1)
            found[name] = []
            continue
        if line.startswith("Envelope "):
            name = None
        if name is None:
            continue
        if line.startswith("       I       NX"):
            found[name].append({"displacements": [], "forces": [], "reactions": []})
            table = "displacements"
        elif line.startswith("   I      NI"):
            table = "forces"
        elif line.startswith("  joint            RX"):
            table = "reactions"
        elif re.match(r"^\s+\d+(\s+\S+)+$", line) and table:
            found[name][-1][table].append(line.split())
        elif line.strip() and not line.strip() == "":
            if not line.startswith("Support reactions") and line.strip() != "":
                table = table if re.match(r"^\s+\d", line) else None
    return found


def text_sections(report):
    """Each envelope's section rows: by (envelope, member), a list of
    (x, side, [six values], [six combination names])."""
    found = {}
    envelope = member = None
    for line in report.splitlines():
        m = re.match(r"Envelope (\S+) of ", line)
        if m:
            envelope = m.group(1)
            continue
        m = re.match(r"Member (\d+), joints", line)
        if m and envelope:
            member = int(m.group(1))
            found[(envelope, member)] = []
            continue
        if line.startswith("Reactions of envelope"):
            member = None
        m = re.match(r"^\s+(-?\d*\.\d{3})([-+ ]?)\s+(.*)$", line)
        if m and member is not None:
            parts = m.group(3).split()
            values, names = parts[0::2], parts[1::2]
            side = {"-": "before", "+": "after"}.get(m.group(2), "")
            found[(envelope, member)].append((m.group(1), side, values, names))
    return found


def check_tables(program, plan, workdir):
    shutil.rmtree(workdir, ignore_errors=True)
    workdir.mkdir(parents=True)
    report = run(program, plan, workdir, "--csv", str(workdir / "csv"))
    document = json.loads(run(program, plan, workdir, "--json"))
    tables = {}
    for path in sorted((workdir / "csv").glob("*.csv")):
        with open(path, newline="", encoding="utf-8") as f:
            reader = csv.DictReader(f)
            # Declared units follow a column's name: "NX (m)".
            rows = [{re.sub(r" \(.*\)$", "", k): v for k, v in row.items()} for row in reader]
            if not rows or not reader.fieldnames or reader.fieldnames[0] not in ("combination", "envelope"):
                fail(f"{path.name}: its first line is not its header: {reader.fieldnames}")
            tables[path.stem] = rows
    manifest = json.loads((workdir / "csv" / "manifest.json").read_text())
    if sorted(t["file"] for t in manifest["tables"]) != sorted(p + ".csv" for p in tables):
        fail("the manifest does not list every table")

    # Each combination's tables, value for value.
    by_name = {c["name"]: c for c in document["combinations"]}
    for name, blocks in text_combinations(report).items():
        c = by_name[name]
        bounds = ["values"] if not c["patterned"] else ["largest", "smallest"]
        if len(blocks) != len(bounds):
            fail(f"{name}: {len(blocks)} sets of tables in the text")
            continue
        for block, bound in zip(blocks, bounds):
            values = c[bound]
            csv_bound = "value" if bound == "values" else bound
            for kind, names in (("displacements", ["NX", "NY", "NF"]),
                                ("forces", ["NI", "QI", "MI", "NJ", "QJ", "MJ"]),
                                ("reactions", ["RX", "RY", "RM"])):
                json_rows = values["end_forces" if kind == "forces" else kind]
                csv_rows = [r for r in tables["end_forces" if kind == "forces" else kind]
                            if r["combination"] == name and r["bound"] == csv_bound]
                if not (len(block[kind]) == len(json_rows) == len(csv_rows)):
                    fail(f"{name} {bound} {kind}: {len(block[kind])} rows in the text, "
                         f"{len(json_rows)} in JSON, {len(csv_rows)} in CSV")
                    continue
                for text_row, j, r in zip(block[kind], json_rows, csv_rows):
                    for k, column in enumerate(names):
                        text = text_row[k + 1]
                        if text == "-":
                            if j[column] is not None or r[column] != "":
                                fail(f"{name} {kind} {text_row[0]} {column}: free in the text only")
                            continue
                        close(text, j[column], f"{name} {bound} {kind} {text_row[0]} {column} JSON")
                        close(text, r[column], f"{name} {bound} {kind} {text_row[0]} {column} CSV")

    # Each trust line's digits are those its own bound gives: d digits hold
    # while the bound is at most 5E-(d+1)... 5 x 10^-d of its scale, so
    # d = floor(log10(5 / bound)) (3 at least where the printed digits hide
    # every bound), and the document says the same.
    trusts = re.findall(r"^Combination (\S+) = .*?^(Trust: [^\n]*)", report, re.M | re.S)
    for name, line in trusts:
        m = re.search(r"(\d) significant digits? .*?(\d\.\d\dE[-+]\d\d)", line)
        digits = int(m.group(1)) if m else (7 if "within the printed digits" in line else None)
        if m:
            bound = float(m.group(2))
            step = 0.005 * 10 ** int(m.group(2)[-3:])
            allowed = {min(7, max(0, math.floor(math.log10(5 / b)))) for b in (bound - step, bound + step)}
            if "within the printed digits" in line:
                allowed = {max(3, a) for a in allowed}
            if digits not in allowed:
                fail(f"{name}: {line!r} claims {digits} digits, its bound gives {allowed}")
        if digits is not None and by_name[name]["trusted_digits"] not in (digits, None):
            fail(f"{name}: the text trusts {digits} digits, the document {by_name[name]['trusted_digits']}")
    if not trusts:
        fail("no trust line found")

    # Each envelope's sections, once each, value for value.
    sections = text_sections(report)
    quantities = ["N", "Q", "M"]
    for e in document["envelopes"]:
        for m in e["members"]:
            text_rows = sections.get((e["name"], m["member"]), [])
            csv_rows = [r for r in tables["envelope_sections"]
                        if r["envelope"] == e["name"] and int(r["member"]) == m["member"]]
            places = [(s["x"], s["side"]) for s in m["sections"]]
            if len(places) != len(set(places)):
                fail(f"{e['name']} member {m['member']}: a section listed twice")
            if not (len(text_rows) == len(m["sections"]) == len(csv_rows)):
                fail(f"{e['name']} member {m['member']}: {len(text_rows)} sections in the text, "
                     f"{len(m['sections'])} in JSON, {len(csv_rows)} in CSV")
                continue
            for (x, side, values, names), s, r in zip(text_rows, m["sections"], csv_rows):
                close(x, s["x"], f"member {m['member']} x JSON")
                close(x, r["x"], f"member {m['member']} x CSV")
                if side != s["side"] or side != r["side"]:
                    fail(f"member {m['member']} at {x}: side {side!r}, JSON {s['side']!r}, CSV {r['side']!r}")
                for k in range(6):
                    q, which = quantities[k // 2], ("largest", "smallest")[k % 2]
                    close(values[k], s[q][which]["value"], f"member {m['member']} x {x} {q} {which} JSON")
                    close(values[k], r[f"{q}_{which}"], f"member {m['member']} x {x} {q} {which} CSV")
                    if names[k] != s[q][which]["combination"] or names[k] != r[f"{q}_{which}_combination"]:
                        fail(f"member {m['member']} x {x} {q} {which}: governed by {names[k]} in the text")
    return report


class Tables(html.parser.HTMLParser):
    """The report's tables, each after its last heading."""

    def __init__(self):
        super().__init__()
        self.tables, self.heading, self.cell, self.row = {}, "", None, None
        self.in_heading = False

    def handle_starttag(self, tag, attrs):
        if tag in ("h2", "h3"):
            self.in_heading, self.heading = True, ""
        elif tag == "tr":
            self.row = []
        elif tag in ("td", "th") and self.row is not None:
            self.cell = ""

    def handle_endtag(self, tag):
        if tag in ("h2", "h3"):
            self.in_heading = False
        elif tag in ("td", "th") and self.cell is not None:
            self.row.append(self.cell.strip())
            self.cell = None
        elif tag == "tr" and self.row is not None:
            self.tables.setdefault(self.heading, []).append(self.row)
            self.row = None

    def handle_data(self, data):
        if self.in_heading:
            self.heading += data
        elif self.cell is not None:
            self.cell += data


def check_beam(program, plan, workdir):
    """Four spans L = 5 m, q = 10 kN/m on any choice of them. The three-moment
    equation with equal spans, M(i-1) + 4 M(i) + M(i+1) = -(q_left + q_right)
    L^2 / 4, gives, loading spans 1, 2 and 4: M1 = -27/224 q L^2 (the largest
    support moment), M2 = -1/56, M3 = -13/224, so span 1's end j carries
    Q = q L / 2 + 27/224 q L = 139/224 q L and support 2 the reaction
    139/224 + 135/224 = 137/112 q L; loading spans 2 and 3: M2 = -3/28 q L^2.
    Loading spans 1 and 3: M1 = -3/56 q L^2, span 1's largest moment
    (25/56)^2 / 2 q L^2 = 625/6272 q L^2 at x = 25/56 L (span 2's is
    smaller, 252.5/3136)."""
    shutil.rmtree(workdir, ignore_errors=True)
    workdir.mkdir(parents=True)
    page = workdir / "beam.html"
    run(program, plan, workdir, "--html", str(page), "-o", str(workdir / "beam.txt"))
    parser = Tables()
    parser.feed(page.read_text(encoding="utf-8"))
    qL2, qL = 10 * 25, 10 * 5
    summary = {row[0]: row for row in parser.tables.get("Frame-wide maxima of envelope ALL", [])[1:]}
    expected = {
        "largest |M| (kN·m)": (-27 / 224 * qL2, {"member 1 at x = 5", "member 2 at x = 0",
                                                  "member 3 at x = 5", "member 4 at x = 0"}),
        "largest |Q| (kN)": (139 / 224 * qL, None),
        "largest reaction |RY| (kN)": (137 / 112 * qL, {"joint 2", "joint 4"}),
    }
    for what, (value, places) in expected.items():
        row = summary.get(what)
        if row is None:
            fail(f"the summary has no row {what}: {sorted(summary)}")
            continue
        if abs(abs(float(row[1])) - abs(value)) > 0.0015:
            fail(f"{what}: {row[1]}, the closed form {value:.4f}")
        if places and row[2] not in places:
            fail(f"{what} at {row[2]}, not at {places}")
    extremes = parser.tables.get("Extremes along each member", [])[1:]
    largest_m = max(float(r[3]) for r in extremes if r[1].startswith("M") and r[2] == "largest")
    if abs(largest_m - 625 / 6272 * qL2) > 0.0015:
        fail(f"the largest span moment {largest_m}, the closed form {625 / 6272 * qL2:.4f}")
    middle = [float(r[3]) for r in extremes
              if r[0] in ("2", "3") and r[1].startswith("M") and r[2] == "smallest"]
    if not any(abs(v - (-3 / 28 * qL2)) <= 0.0015 for v in middle) and \
            min(middle) > -3 / 28 * qL2 + 0.0015:
        fail(f"the middle support's moment: {middle}, the closed form {-3 / 28 * qL2:.4f}")


def check_plot(plot, combine, check, data, workdir):
    shutil.rmtree(workdir, ignore_errors=True)
    workdir.mkdir(parents=True)
    local = workdir / data.name
    shutil.copy(data, local)
    text = subprocess.run([plot, local.name, "-o", "d.svg", "--json", "d.json"], cwd=workdir,
                          capture_output=True, text=True)
    if text.returncode != 0:
        sys.exit(f"pframe-plot {data}: status {text.returncode}\n{text.stderr}")
    case = json.loads((workdir / "d.json").read_text())
    if case.get("schema") != 1 or case.get("written_by") != "pframe-plot":
        fail(f"the document's head: {case.get('written_by')}, schema {case.get('schema')}")
    (workdir / "one.combo").write_text(f"case G {local.name}\ncombination C = G\n")
    document = json.loads(run(combine, workdir / "one.combo", workdir, "--json"))
    combination = document["combinations"][0]
    if case["patterned"] is not False or combination["patterned"] is not False:
        fail("a load case is no patterned combination")
    # pframe-plot's digits are the checker's (differences the printed digits
    # hide do not count); a combination's are never more than its largest
    # error bound gives, hidden or not: never more than pframe-plot's.
    if combination["trusted_digits"] > case["trusted_digits"]:
        fail(f"trusted_digits: pframe-plot {case['trusted_digits']}, "
             f"pframe-combine {combination['trusted_digits']}")
    for kind in ("displacements", "end_forces", "reactions"):
        if case["values"][kind] != combination["values"][kind]:
            fail(f"{kind}: pframe-plot and pframe-combine differ")
    # The text's reactions, each within half a unit of its last digit.
    rows = re.findall(r"^\s+(\d+)\s+(\S+)\s+(\S+)\s+(\S+)$",
                      text.stdout.split("Support reactions")[1].split("\n\n")[0], re.M)
    if len(rows) != len(case["values"]["reactions"]):
        fail(f"{len(rows)} reactions in the text, {len(case['values']['reactions'])} in JSON")
    for row, r in zip(rows, case["values"]["reactions"]):
        for k, name in enumerate(("RX", "RY", "RM")):
            if row[k + 1] == "-":
                if r[name] is not None:
                    fail(f"joint {row[0]} {name}: free in the text only")
            else:
                close(row[k + 1], r[name], f"joint {row[0]} {name}")
    m = re.search(r"sum X = (\S+)", text.stdout)
    # The sum printed to three significant digits.
    if m:
        if abs(float(m.group(1)) - case["equilibrium"]["sum"]["X"]) > abs(float(m.group(1))) * 0.01 + 1e-30:
            fail(f"sum X: text {m.group(1)}, JSON {case['equilibrium']['sum']['X']}")
    # The frame-wide maxima of pframe-plot's report (the member's own
    # mechanics from its printed end forces) and of pframe-combine's (its
    # sections and their polynomial pieces), value for value.
    subprocess.run([plot, local.name, "-o", "d.svg", "--html", "p.html"], cwd=workdir,
                   capture_output=True, check=True)
    run(combine, workdir / "one.combo", workdir, "--html", str(workdir / "c.html"),
        "-o", str(workdir / "c.txt"))
    mine, theirs = Tables(), Tables()
    mine.feed((workdir / "p.html").read_text(encoding="utf-8"))
    theirs.feed((workdir / "c.html").read_text(encoding="utf-8"))
    a = {r[0]: r for r in mine.tables.get("Frame-wide maxima", [])[1:]}
    b = {r[0]: r for r in theirs.tables.get("Frame-wide maxima of envelope ALL", [])[1:]}
    if not a or sorted(a) != sorted(b):
        fail(f"the maxima differ in their rows: {sorted(a)} and {sorted(b)}")
    for what in a.keys() & b.keys():
        x, y = a[what][1], b[what][1]
        if x != y and abs(abs(float(x)) - abs(float(y))) > 1.5 * 10 ** -len(x.split("E")[0].split(".")[1]) * \
                (10 ** int(x.split("E")[1]) if "E" in x else 1):
            fail(f"{what}: pframe-plot {x} at {a[what][2]}, pframe-combine {y} at {b[what][2]}")
    checked = subprocess.run([check, "--json", local.name], cwd=workdir,
                             capture_output=True, text=True).stdout.splitlines()
    findings = [json.loads(l) for l in checked]
    summary = [f for f in findings if f.get("summary")]
    if len(summary) != 1:
        fail(f"pframe-check --json: {len(summary)} summary lines")
    if [f for f in findings if not f.get("summary")] != case["findings"]:
        fail("the findings differ from pframe-check's")


def main():
    if sys.argv[1] == "plot":
        plot, combine, check, data, workdir = sys.argv[2:7]
        check_plot(plot, combine, check, pathlib.Path(data).resolve(), pathlib.Path(workdir))
        for f in FAILURES[:40]:
            print(f)
        return 1 if FAILURES else 0
    mode, program, plan, workdir = sys.argv[1:5]
    plan, workdir = pathlib.Path(plan).resolve(), pathlib.Path(workdir)
    if mode == "tables":
        check_tables(program, plan, workdir)
    else:
        check_beam(program, plan, workdir)
    for f in FAILURES[:40]:
        print(f)
    if FAILURES:
        print(f"{len(FAILURES)} failures")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
