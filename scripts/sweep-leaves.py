#!/usr/bin/env python3
"""Wrong kinds in every leaf of a two-stage project, and every command a user may give after
opening it. The project is built here from examples/slope.kvrno: two stages, two analyses in
each, two soils, a row of every kind (surcharge, anchor, nail, geotextile, pile, earthwork
item, rigid body, region, annotation, guide, restriction, random box, piezometric surface,
isolines), two pictures that decode and every drawing setting. The same project as a base-box
section (a base of two layers, the slope body a soil polygon) adds the leaves of its base and
of that polygon. Every leaf is replaced in turn: a number by a text, null, {}, [],
true, 1e308 and NaN; a text by a number, null, {}, [] and ""; a flag by a text, null, {} and [].
Each file is opened by `kavreno-cli FILE --script S --keep-going`, whose script checks, runs,
lists results, exports every report format (all=yes too), switches stages and analyses, turns
the units to US and saves.

    scripts/sweep-leaves.py build/apps/kavreno-cli [--sample N] [--seed S] [--jobs J]
                            [--show N] [--paths A,B] [--write-base FILE] [--write-box-base FILE]

Counted: cases whose output holds a raw exception text ("TypeError:", "KeyError:", "ValueError:",
"IndexError:", "AttributeError:", "cannot convert", the command language's "The command could
not be completed (…)." around such a fault, or "Unexpected error"), cases running past a minute (each is
stopped at two), and cases whose process tree held more than 1 GB (the peak resident size of
the child and its waited-for children, from wait4). With --sample N, N cases are drawn with a
fixed seed from all of them; the report says so. With --paths, only the cases whose key path
holds one of the comma-separated words. The exit status is 1 when any case counts.
"""
import base64
import copy
import json
import math
import os
import random
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib
from collections import Counter
from concurrent.futures import ThreadPoolExecutor

# The raw texts of a fault of the program, and the sentence the command language wraps such a
# fault in once no kind's name reaches a user: both count.
MENTAH = ("TypeError:", "KeyError:", "ValueError:", "IndexError:", "AttributeError:", "cannot convert",
          "could not be completed (", "Unexpected error")
BATAS_DETIK = 60
BATAS_AKHIR = 120
BATAS_BYTE = 1 << 30

NAN = float("nan")
GANTI_ANGKA = [("text", "x"), ("null", None), ("record", {}), ("list", []), ("true", True),
               ("1e308", 1e308), ("NaN", NAN)]
GANTI_TEKS = [("number", 12345), ("null", None), ("record", {}), ("list", []), ("empty text", "")]
GANTI_FLAG = [("text", "x"), ("null", None), ("record", {}), ("list", [])]

SKRIP = """check
run
results
results methods
results slices
report
export r.html
export r.csv
export r.json
export r.xlsx
export r.docx
export r.pdf
export r.dxf
export r.xml
export all.html all=yes
analysis 2
run
results
stage 2
check
run
results
analysis 2
run
results summary
export s2.html
stage 1
units US
info
run
results
export u.html
save out.kvrno
"""



def png_1x1():
    """A 1x1 RGBA PNG picture that decodes: every chunk with its CRC, the pixel data a whole
    zlib stream, so a report that embeds it exercises the picture, not a decoder's refusal."""
    def kepingan(jenis, isi):
        return struct.pack(">I", len(isi)) + jenis + isi + struct.pack(">I", zlib.crc32(jenis + isi) & 0xFFFFFFFF)
    ihdr = struct.pack(">IIBBBBB", 1, 1, 8, 6, 0, 0, 0)
    piksel = zlib.compress(b"\x00\x4a\x59\x63\xff")  # filter byte, then one slate-grey pixel
    return (b"\x89PNG\r\n\x1a\n" + kepingan(b"IHDR", ihdr) + kepingan(b"IDAT", piksel) + kepingan(b"IEND", b""))


PNG = base64.b64encode(png_1x1()).decode()

# Every drawing setting, with values other than the defaults where that shows more.
GAMBAR = {"hatch": True, "soil_names": True, "points": True, "coords": True, "interface_numbers": True,
          "reinf_numbers": True, "load_values": True, "text_size": 1.2, "grid": 2.0, "grid_z": 1.5,
          "show_grid": True, "snap": True, "legend": True, "reinf_forces": True, "reinf_force_style": "outline"}


def proyek_dasar(contoh):
    with open(contoh, encoding="utf-8") as f:
        d = json.load(f)
    tanah2 = copy.deepcopy(d["materials"][0])
    tanah2.update(id="0123456789ab", name="Sand lens", color="#9FB87A", pattern="sand", piezo=1, uc=1.5)
    d["materials"].append(tanah2)
    d["water"].update(type="gwt", points=[[-10.0, -1.0], [50.0, 4.0]],
                      piezo_surfaces=[{"name": "P1", "points": [[-10.0, -2.0], [50.0, 3.0]]}],
                      isolines=[{"points": [[-10.0, -5.0], [50.0, -5.0]], "u": 20.0}],
                      ru_isolines=[{"points": [[-10.0, -4.0], [50.0, -4.0]], "ru": 0.1}])
    d["loads"]["surcharges"] = [{"type": "strip", "kind": "permanent", "x1": 30.0, "x2": 35.0, "q": 10.0,
                                 "q2": 10.0, "angle": 0.0, "location": "terrain", "z": 0.0, "width": 0.0,
                                 "length": 0.0}]
    d["reinforcement"] = {
        "anchors": [{"x": 17.5, "y": 4.0, "length": 6.0, "root": 4.0, "angle": 15.0, "spacing": 2.0,
                     "force": 100.0, "direction": "auto"}],
        "nails": [{"x": 20.0, "y": 5.333, "length": 8.0, "angle": 15.0, "spacing": 1.5, "direction": "auto",
                   "pullout": 20.0, "strength": 100.0, "pullout_mode": "input", "bond": 100.0, "diameter": 0.1,
                   "strength_mode": "input", "bar_diameter": 0.032, "fy": 500000.0, "head": 0.0,
                   "head_mode": "input"}],
        "geotextiles": [{"x1": 26.0, "y1": 7.0, "x2": 36.0, "y2": 7.0, "strength": 50.0, "pullout": 20.0,
                         "fixed": 0, "capacity_mode": "calculate", "C": 0.8, "anchorage": 1.0,
                         "inclination": 0.0}],
        "piles": [{"x": 30.0, "y": None, "length": 12.0, "spacing": 2.0, "shear": 100.0,
                   "direction": "horizontal", "distribution": "constant", "K": 0.5,
                   "demand": [[1.0, 10.0], [2.0, 20.0]], "factor": 1.0, "section": "circular", "d": 0.6,
                   "sx": 0.6, "sy": 0.6}],
    }
    d["rigid_bodies"] = [{"name": "Block", "gamma": 24.0, "points": [[44.0, 8.0], [46.0, 8.0], [46.0, 9.0]]}]
    d["regions"] = [{"name": "Lens", "material": "0123456789ab",
                     "points": [[0.0, -2.0], [5.0, -2.0], [5.0, -1.0], [0.0, -1.0]]}]
    d["guides"] = [[[0.0, 0.0], [1.0, 1.0]]]
    d["annotations"] = [{"type": "text", "x1": 0.0, "y1": 10.0, "x2": 1.0, "y2": 10.0, "text": "Note"}]
    d["pictures"] = [{"title": "Picture 1", "png": PNG}, {"title": "Picture 2", "png": PNG}]
    d["report"].update(picture=True, all_stages=False, sections={"project": True, "results": True})
    a = d["analysis"]
    a["restrictions"] = [{"x1": -5.0, "y1": -12.0, "x2": 45.0, "y2": -12.0, "deflect": "up"}]
    a["random"]["boxes"] = [{"x1": 10.0, "y1": -2.0, "x2": 20.0, "y2": -2.0, "h": 1.0}]
    a2 = copy.deepcopy(a)
    a2.update(method="spencer", polygon=[[0.0, 0.0], [14.0, -1.0], [30.0, 8.0]], fixed_points=[0],
              x_only_points=[1], y_only_points=[2])
    d["analyses"] = [copy.deepcopy(a), a2]
    d["analysis_no"] = 0
    tahap = {"name": "Stage 1"}
    for k in ("water", "loads", "reinforcement", "analysis", "earthwork", "assign", "analyses", "analysis_no"):
        tahap[k] = copy.deepcopy(d[k])
    tahap2 = copy.deepcopy(tahap)
    tahap2["name"] = "Stage 2"
    tahap2["loads"]["kh"] = 0.1
    tahap2["earthwork"]["items"] = [{"type": "embankment", "material": "0123456789ab",
                                     "points": [[30.0, 8.0], [32.0, 9.0], [40.0, 9.0], [42.0, 8.0]]}]
    tahap2["analyses"][1]["method"] = "janbu"
    d["stages"] = [tahap, tahap2]
    d["stage"] = 0
    d["drawing"] = copy.deepcopy(GAMBAR)
    return d


def proyek_kotak(d):
    """The same project as a base-box section: a flat base of two layers under the slope,
    whose body above it is a soil polygon, as the geometry page builds one. Its interfaces,
    bottom and assignment are derived at open from the base and the polygons."""
    d = copy.deepcopy(d)
    d["geometry"]["base"] = {"top": 0.0, "layers": [3.0, 12.0]}
    tubuh = {"name": "Slope body", "material": d["assign"][0],
             "points": [[10.0, 0.0], [25.0, 8.0], [50.0, 8.0], [50.0, 0.0]]}
    d["regions"] = [tubuh] + d["regions"]
    return d


def daun(v, jalur=()):
    if isinstance(v, dict):
        for k, x in v.items():
            yield from daun(x, jalur + (k,))
    elif isinstance(v, list):
        for i, x in enumerate(v):
            yield from daun(x, jalur + (i,))
    else:
        yield jalur, v


def pengganti(v):
    if isinstance(v, bool):
        return GANTI_FLAG
    if isinstance(v, (int, float)):
        return GANTI_ANGKA
    if isinstance(v, str):
        return GANTI_TEKS
    return [("number", 1.0), ("text", "x"), ("record", {}), ("list", [])]  # null


def nama_jalur(jalur):
    t = ""
    for k in jalur:
        t += f"[{k}]" if isinstance(k, int) else ("." if t else "") + k
    return t


def dengan(d, jalur, nilai):
    salinan = copy.deepcopy(d)
    v = salinan
    for k in jalur[:-1]:
        v = v[k]
    v[jalur[-1]] = nilai
    return salinan


def tulis_proyek(d, p):
    # NaN and the infinities as the file's own words; json.dumps writes them so already.
    with open(p, "w", encoding="utf-8") as f:
        f.write(json.dumps(d, ensure_ascii=False, indent=1, allow_nan=True))


def jalankan(cli, akar, no, d):
    folder = os.path.join(akar, f"k{no}")
    os.makedirs(folder)
    p = os.path.join(folder, "p.kvrno")
    s = os.path.join(folder, "s.txt")
    tulis_proyek(d, p)
    with open(s, "w", encoding="utf-8") as f:
        f.write(SKRIP)
    env = dict(os.environ, HOME=folder, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=folder)
    mulai = time.monotonic()
    keluar = os.path.join(folder, "out.txt")
    with open(keluar, "wb") as out:
        proc = subprocess.Popen([cli, "p.kvrno", "--script", "s.txt", "--keep-going"], cwd=folder, env=env,
                                stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                start_new_session=True)
        pemantau = threading.Timer(BATAS_AKHIR, lambda: os.killpg(proc.pid, signal.SIGKILL))
        pemantau.start()
        _, status, pakai = os.wait4(proc.pid, 0)
        pemantau.cancel()
        proc.returncode = os.waitstatus_to_exitcode(status)
    detik = time.monotonic() - mulai
    with open(keluar, encoding="utf-8", errors="replace") as f:
        teks = f.read()
    subprocess.run(["rm", "-rf", folder])
    mentah = [b for b in teks.splitlines() if any(m in b for m in MENTAH)]
    return {"detik": detik, "byte": pakai.ru_maxrss * 1024, "mentah": mentah, "kode": proc.returncode,
            "dibuka": "is damaged and cannot be read" not in teks.split("\n", 1)[0]}


def main():
    argumen = sys.argv[1:]
    if not argumen:
        print(__doc__)
        return 2
    cli = os.path.abspath(argumen.pop(0))
    sampel, benih, kerja, tampil, dasar_ke, kotak_ke, filter_jalur = None, 84, 3, 40, None, None, None
    while argumen:
        o = argumen.pop(0)
        if o == "--sample":
            sampel = int(argumen.pop(0))
        elif o == "--seed":
            benih = int(argumen.pop(0))
        elif o == "--jobs":
            kerja = int(argumen.pop(0))
        elif o == "--show":
            tampil = int(argumen.pop(0))
        elif o == "--write-base":
            dasar_ke = argumen.pop(0)
        elif o == "--paths":
            filter_jalur = argumen.pop(0)
        elif o == "--write-box-base":
            kotak_ke = argumen.pop(0)
        else:
            print(f"unknown option {o}")
            return 2
    akar_repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    d = proyek_dasar(os.path.join(akar_repo, "examples", "slope.kvrno"))
    if dasar_ke:
        tulis_proyek(d, dasar_ke)
        return 0
    kotak = proyek_kotak(d)
    if kotak_ke:
        tulis_proyek(kotak, kotak_ke)
        return 0
    kasus = []
    for jalur, v in daun(d):
        if jalur[0] in ("format", "version"):
            continue
        for nama, nilai in pengganti(v):
            kasus.append((nama_jalur(jalur), nama, jalur, nilai, d))
    # The base-box section: its base record and the soil polygon of the slope body, which
    # every edit and every open rebuild the section from.
    for jalur, v in daun(kotak):
        if jalur[:2] in (("geometry", "base"), ("regions", 0)):
            for nama, nilai in pengganti(v):
                kasus.append(("box " + nama_jalur(jalur), nama, jalur, nilai, kotak))
    if filter_jalur:
        kasus = [k for k in kasus if any(f in k[0] for f in filter_jalur.split(","))]
    semua = len(kasus)
    if sampel and sampel < semua:
        kasus = random.Random(benih).sample(kasus, sampel)
    daun_kotak = sum(1 for j, _ in daun(kotak) if j[:2] in (("geometry", "base"), ("regions", 0)))
    print(f"{len(list(daun(d)))} leaves and {daun_kotak} of the base-box section, {semua} cases" +
          (f"; a sample of {len(kasus)} drawn with seed {benih}" if len(kasus) < semua else ""), flush=True)
    hitung = Counter()
    catatan = []
    mulai = time.monotonic()
    with tempfile.TemporaryDirectory() as akar, ThreadPoolExecutor(kerja) as pool:
        kerjaan = [pool.submit(jalankan, cli, akar, i, dengan(k[4], k[2], k[3])) for i, k in enumerate(kasus)]
        for (jalur, nama, _, _, _), f in zip(kasus, kerjaan):
            h = f.result()
            hitung["opened" if h["dibuka"] else "refused at open"] += 1
            if h["mentah"]:
                hitung["raw exception text"] += 1
                catatan.append(f"raw   {jalur} ({nama}): {h['mentah'][0][:150]}")
            if h["detik"] > BATAS_DETIK:
                hitung["past a minute"] += 1
                catatan.append(f"slow  {jalur} ({nama}): {h['detik']:.0f} s")
            if h["byte"] > BATAS_BYTE:
                hitung["above 1 GB"] += 1
                catatan.append(f"big   {jalur} ({nama}): {h['byte'] / 2**20:.0f} MB")
            hitung["peak MB max"] = max(hitung["peak MB max"], round(h["byte"] / 2**20))
            hitung["seconds max"] = max(hitung["seconds max"], round(h["detik"]))
    print(f"{len(kasus)} cases in {time.monotonic() - mulai:.0f} s")
    for k in ("opened", "refused at open", "raw exception text", "past a minute", "above 1 GB",
              "peak MB max", "seconds max"):
        print(f"{k}: {hitung[k]}")
    paths = Counter(c[len("raw   "):c.rindex(" (", 0, c.index(":"))] for c in catatan if c.startswith("raw"))
    if paths:
        print(f"paths with raw exception text: {len(paths)}")
    for c in catatan[:tampil]:
        print("  " + c)
    return 1 if hitung["raw exception text"] or hitung["past a minute"] or hitung["above 1 GB"] else 0


if __name__ == "__main__":
    sys.exit(main())
