#!/usr/bin/env python3
"""What a project of one long list costs: projects near a size (1 MB unless given) made from
scripts/every-row.kvrno by growing one list it holds, each opened by a fresh
`kavreno-cli --script` process that then does one thing (open alone, check, run, an
optimisation and a grid run, export to HTML, DOCX, XLSX and DXF before and after a run, save,
`set info.name X`, and an edit of one row of the grown list). One family starts from
tests/data/project/anchor-good.kvrno, whose slip surface crosses its anchors.
Every process is timed from spawn to exit and its peak resident memory read from the kernel.

    scripts/grow-lists.py build/apps/kavreno-cli [--kb 1024] [--family a,b] [--ops a,b]
                          [--scale 1,2,4] [--timeout S] [--keep DIR]

--scale 1,2,4 makes each family at a quarter, half and the whole of the size (n, 2n, 4n).
--keep writes the projects, every file the operations wrote and their answers under DIR
(DIR/<family>-<n>/), so that two builds' outputs can be compared with cmp. The window's
platform is set to offscreen and HOME to a throwaway folder.
"""
import argparse
import copy
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
BASE = os.path.join(HERE, "every-row.kvrno")
STAGE_KEYS = ("water", "loads", "reinforcement", "analysis", "earthwork", "assign")


def sync(p):
    """The active stage and analysis hold what the top level holds, as the program saves them."""
    if "stages" not in p:
        return p
    p["analyses"][p["analysis_no"]] = copy.deepcopy(p["analysis"])
    st = p["stages"][p["stage"]]
    for k in STAGE_KEYS:
        st[k] = copy.deepcopy(p[k])
    st["analyses"] = copy.deepcopy(p["analyses"])
    st["analysis_no"] = p["analysis_no"]
    return p


def rows(lst, n, vary):
    first = lst[0]
    out = []
    for i in range(n):
        r = copy.deepcopy(first)
        vary(r, i)
        out.append(r)
    return out


def heads(y0):
    """Heads 50 to a row, 0.02 apart from x 13, the rows 0.001 apart from y0."""
    def v(r, i):
        r["x"] = 13.0 + (i % 50) * 0.02
        r["y"] = y0 + (i // 50) * 0.001
    return v


def anchors(p, n):
    p["reinforcement"]["anchors"] = rows(p["reinforcement"]["anchors"], n, heads(1.0))
    return "edit anchors 1 length=9"


def nails(p, n):
    p["reinforcement"]["nails"] = rows(p["reinforcement"]["nails"], n, heads(1.0))
    return "edit nails 1 length=7"


def geotextiles(p, n):
    g = p["reinforcement"]["geotextiles"][0]
    def v(r, i):
        r["y1"] = g["y1"] - i * 1e-4
        r["y2"] = g["y2"] - i * 1e-4
    p["reinforcement"]["geotextiles"] = rows(p["reinforcement"]["geotextiles"], n, v)
    return "edit geotextiles 1 strength=30"


def piles(p, n):
    def v(r, i):
        r["x"] = 26.0 + (i % 100) * 0.05
        r["spacing"] = 2.0 + (i // 100) * 0.01
    p["reinforcement"]["piles"] = rows(p["reinforcement"]["piles"][:1], n, v)
    return "edit piles 1 shear=45"


def pile_demand(p, n):
    pile = p["reinforcement"]["piles"][1]
    pile["demand"] = [[8.0 * i / n, 10.0 + (i % 13)] for i in range(n)]
    return "edit piles 1 shear=45"


def surcharges(p, n):
    s = [x for x in p["loads"]["surcharges"] if x["type"] == "strip"]
    def v(r, i):
        r["x1"] = 30.0 + i * 0.001
        r["x2"] = r["x1"] + 0.5
    p["loads"]["surcharges"] = rows(s, n, v)
    return "edit surcharges 1 q=16"


def point_loads(p, n):
    s = [x for x in p["loads"]["surcharges"] if x["type"] == "concentrated"]
    def v(r, i):
        r["x1"] = 26.0 + i * (24.0 / n)
    p["loads"]["surcharges"] = rows(s, n, v)
    return "edit surcharges 1 q=21"


def restrictions(p, n):
    def v(r, i):
        r["x1"] = -9.0 + (i % 100) * 0.1
        r["x2"] = r["x1"] + 0.05
        r["y1"] = r["y2"] = -10.0 - (i // 100) * 0.01
    p["analysis"]["restrictions"] = rows(p["analysis"]["restrictions"], n, v)
    return "edit restrictions 1 x2=2"


def flat_layers(p, n):
    """n flat interfaces added under the second one, spread over the 11.9 m below it."""
    extra = [{"points": [[-10.0, -3.0 - 11.9 * (i + 1) / n], [50.0, -3.0 - 11.9 * (i + 1) / n]]} for i in range(n)]
    p["geometry"]["interfaces"] = p["geometry"]["interfaces"] + extra


def soils(p, n, first_id, label):
    """n soils added, copies of the first with ids from first_id and names label 1, 2, ..."""
    def v(r, i):
        r["id"] = "%012x" % (first_id + i)
        r["name"] = "%s %d" % (label, i + 1)
        r["c"] = 5.0 + i % 20
    new = rows(p["materials"], n, v)
    p["materials"] = p["materials"] + new
    return new


def interfaces(p, n):
    """n layers under the second interface, each with the second soil."""
    flat_layers(p, n)
    p["assign"] = p["assign"] + [p["assign"][1]] * n
    for st in p["stages"]:
        st["assign"] = st["assign"] + [st["assign"][-1]] * n
    return "edit points.3 1 y=-3.0001"


def materials(p, n):
    soils(p, n, 0xa00000000000, "Soil")
    return "edit materials 3 c=9"


def assign(p, n):
    """n layers, each with a soil of its own."""
    new = soils(p, n, 0xb00000000000, "Layer soil")
    flat_layers(p, n)
    ids = [r["id"] for r in new]
    p["assign"] = p["assign"] + ids
    for st in p["stages"]:
        st["assign"] = st["assign"] + ids
    return 'set assign.3 "Stiff clay"'


def water_points(p, n):
    pts = []
    for i in range(n):
        x = -10.0 + 60.0 * i / (n - 1)
        y = -1.0 if x <= 10 else 5.0 if x >= 25 else -1.0 + (x - 10.0) * 6.0 / 15.0
        pts.append([x, y - 0.001 * (i % 5)])
    p["water"]["points"] = pts
    return "edit water.points 2 y=-1.01"


def piezo_lines(p, n):
    """n piezometric lines of 4 points (the last soil's line is the first)."""
    first = p["water"]["piezo_surfaces"][0]
    def one(i):
        r = copy.deepcopy(first)
        r["name"] = "P%d" % (i + 1)
        r["points"] = [[-10.0, -1.0 - i * 1e-4], [10.0, -1.0 - i * 1e-4], [25.0, 4.0 - i * 1e-4], [50.0, 4.0 - i * 1e-4]]
        return r
    p["water"]["piezo_surfaces"] = [one(i) for i in range(n)]
    return "edit piezo.1 1 y=-1.01"


def piezo_points(p, n):
    pts = []
    for i in range(n):
        x = -10.0 + 60.0 * i / (n - 1)
        pts.append([x, -1.0 + 5.0 * (x + 10.0) / 60.0 - 0.001 * (i % 5)])
    p["water"]["piezo_surfaces"][0]["points"] = pts
    return "edit piezo.1 2 y=-1.01"


def isolines(p, n):
    first = p["water"]["isolines"][0]
    def one(i):
        r = copy.deepcopy(first)
        r["u"] = 10.0 + i * 0.01
        r["points"] = [[-10.0, -2.0 - 10.0 * i / n], [50.0, -2.0 - 10.0 * i / n]]
        return r
    p["water"]["isolines"] = [one(i) for i in range(n)]
    return "edit isoline.1 1 y=-2.01"


def stages(p, n):
    base = p["stages"][0]
    out = []
    for i in range(n):
        s = copy.deepcopy(base)
        s["name"] = "Stage %d" % (i + 1)
        s["loads"]["kh"] = 0.001 * (i % 50)
        out.append(s)
    out[p["stage"]] = p["stages"][p["stage"]]
    p["stages"] = out
    return "stage name Foo"


def analyses(p, n):
    base = p["analysis"]
    out = []
    for i in range(n):
        a = copy.deepcopy(base)
        a["circle"]["R"] = 21.0 + 0.001 * i
        out.append(a)
    p["analyses"] = out
    p["analysis_no"] = 0
    p["analysis"] = copy.deepcopy(out[0])
    return "set analysis.method spencer"


def _polygon(n):
    # A slip surface under the slope from (2, 0) to (40, 8), its deepest point at y -2.
    pts = []
    for i in range(n):
        t = i / (n - 1)
        x = 2.0 + 38.0 * t
        top = 0.0 if x <= 10 else 8.0 if x >= 25 else (x - 10.0) * 8.0 / 15.0
        y = min(top, -2.0 + 10.0 * t * t) if 0 < i < n - 1 else top
        pts.append([x, y])
    return pts


def polygon(p, n):
    a = p["analysis"]
    a["surface"] = "polygonal"
    a["method"] = "spencer"
    a["polygon"] = _polygon(n)
    return "edit polygon 2 y=-0.5"


def fixed_points(p, n):
    a = p["analysis"]
    a["surface"] = "polygonal"
    a["method"] = "spencer"
    a["mode"] = "optimization"
    a["polygon"] = _polygon(n)
    a["fixed_points"] = list(range(0, n, 2))
    a["x_only_points"] = list(range(1, n, 4))
    a["y_only_points"] = list(range(3, n, 4))
    return "edit polygon 2 y=-0.5"


def anchors_active(p, n):
    """tests/data/project/anchor-good.kvrno: anchors that the polygonal surface crosses."""
    p["reinforcement"]["anchors"] = rows(p["reinforcement"]["anchors"], n, heads(3.0))
    return "edit anchors 1 length=9"


def rigid_bodies(p, n):
    def v(r, i):
        x0 = 30.0 + (i % 100) * 0.1
        y0 = 8.0 + (i // 100) * 0.01
        r["name"] = "Block %d" % (i + 1)
        r["points"] = [[x0, y0], [x0 + 0.05, y0], [x0 + 0.05, y0 + 0.2], [x0, y0 + 0.2]]
    p["rigid_bodies"] = rows(p["rigid_bodies"], n, v)
    return "edit rigid_bodies 1 gamma=23"


FAMILIES = {f.__name__: f for f in (anchors, nails, geotextiles, piles, pile_demand, surcharges, point_loads,
                                    restrictions, interfaces, materials, assign, water_points, piezo_lines,
                                    piezo_points, isolines, stages, analyses, polygon, fixed_points,
                                    rigid_bodies, anchors_active)}
BASES = {"anchors_active": os.path.join(HERE, "..", "tests", "data", "project", "anchor-good.kvrno")}
OPS = {
    "open": [],
    "check": ["check"],
    "run": ["run"],
    "opt": ["set analysis.mode optimization", "run", "export {d}/r.json"],
    "grid": ["set analysis.mode grid", "run", "export {d}/r.json"],
    "html": ["export {d}/r.html"],
    "docx": ["export {d}/r.docx"],
    "xlsx": ["export {d}/r.xlsx"],
    "dxf": ["export {d}/r.dxf"],
    "save": ["save {d}/s.kvrno"],
    "name": ["set info.name X"],
    "edit": ["{edit}"],
    "run_out": ["run", "export {d}/r.json", "export {d}/r.csv"],
    "run_html": ["run", "export {d}/r.html"],
    "run_docx": ["run", "export {d}/r.docx"],
    "run_xlsx": ["run", "export {d}/r.xlsx"],
}


def make(family, n):
    p = json.load(open(BASES.get(family, BASE), encoding="utf-8"))
    edit = FAMILIES[family](p, n)
    return sync(p), edit


def text(p):
    return json.dumps(p, indent=1, ensure_ascii=False) + "\n"


def size_for(family, kb):
    """The row count whose file is nearest below kb."""
    lo, hi = 1, 2
    while len(text(make(family, hi)[0]).encode()) < kb * 1024:
        lo, hi = hi, hi * 2
    while hi - lo > max(1, lo // 100):
        mid = (lo + hi) // 2
        if len(text(make(family, mid)[0]).encode()) < kb * 1024:
            lo = mid
        else:
            hi = mid
    return lo


def run_one(cli, script, timeout, env):
    """Seconds and peak resident kB of one process, by /usr/bin/time; None on a timeout."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as t:
        proc = subprocess.Popen(["/usr/bin/time", "-f", "%e %M", "-o", t.name, cli, "--script", script],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env, start_new_session=True)
        try:
            out, _ = proc.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)  # the program too, not only the timer
            out, _ = proc.communicate()
            return None, None, out
        sec, kb = open(t.name).read().split()[-2:]
        return float(sec), int(kb), out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("cli")
    ap.add_argument("--kb", type=float, default=1024)
    ap.add_argument("--family", default=",".join(FAMILIES))
    ap.add_argument("--ops", default=",".join(OPS))
    ap.add_argument("--scale", default="4")
    ap.add_argument("--timeout", type=float, default=120)
    ap.add_argument("--keep")
    a = ap.parse_args()
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", KAVRENO_PARALEL=os.environ.get("KAVRENO_PARALEL", "1"))
    home = tempfile.mkdtemp(prefix="kavreno-grow-home-")
    env["HOME"] = home
    root = a.keep or tempfile.mkdtemp(prefix="kavreno-grow-")
    print("family\tn\tfile_kB\top\tseconds\tMB\tanswer", flush=True)
    for fam in a.family.split(","):
        full = size_for(fam, a.kb)
        for s in a.scale.split(","):
            n = max(2, full * int(s) // 4)
            p, edit = make(fam, n)
            d = os.path.join(root, "%s-%d" % (fam, n))
            os.makedirs(d, exist_ok=True)
            proj = os.path.join(d, "p.kvrno")
            with open(proj, "w", encoding="utf-8") as f:
                f.write(text(p))
            kb = os.path.getsize(proj) / 1024
            for op in a.ops.split(","):
                od = os.path.join(d, op)
                os.makedirs(od, exist_ok=True)
                script = os.path.join(od, "s.txt")
                with open(script, "w", encoding="utf-8") as f:
                    f.write("open %s\n" % proj)
                    for line in OPS[op]:
                        f.write(line.format(d=od, edit=edit) + "\n")
                dt, rss, out = run_one(a.cli, script, a.timeout, env)
                with open(os.path.join(od, "answer.txt"), "wb") as f:
                    f.write(out)
                last = out.decode("utf-8", "replace").strip().splitlines()
                last = last[-1][:70] if last else ""
                if dt is None:
                    print("%s\t%d\t%.0f\t%s\t>%g\t-\t(timed out)" % (fam, n, kb, op, a.timeout), flush=True)
                else:
                    print("%s\t%d\t%.0f\t%s\t%.2f\t%.0f\t%s" % (fam, n, kb, op, dt, rss / 1024, last), flush=True)
    shutil.rmtree(home, ignore_errors=True)
    if not a.keep:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
