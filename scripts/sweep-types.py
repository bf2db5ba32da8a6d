#!/usr/bin/env python3
"""Wrong types in one field each: every number of the example projects replaced in turn by
a text, a number written as text, null, a record and a list, each file run through
`kavreno-cli --check-run`, and the outcomes counted. With --missing, every key of every
record is deleted in turn and every list that holds anything is emptied in turn instead.
With --nonfinite, every number is replaced in turn by NaN, Infinity and -Infinity (the
file format's own tokens).

    scripts/sweep-types.py build/apps/kavreno-cli [--missing | --nonfinite] [--sessions]
        [--modes M,..] [--export PATH,..] [--timeout S] [examples/*.kvrno]

An outcome is "ran" (exit 0), "refused at open" or "refused by the run" (exit 3 with its
.err file: the damaged-file sentence, or the input finding or engine sentence), or
"unexpected" (any other exit, a missing .err file, or a timeout). With --nonfinite a run
that ends with exit 0 is unexpected when the number lies among the inputs of the active
stage (the keys of RUN_INPUTS), which the run reads: such a file must be refused with a
finding that names the field. The fields of the unexpected cases are listed; the exit
status is 1 when there is any.

--sessions also opens every case in the command language (`open`, `export all.html
all=yes`, `export r.html`, then `info`, with --keep-going) and counts the sessions ended by
an error: an "Unexpected error" in the output, a crash, or a session that never reached its
last command. Each such case is listed and is unexpected.

--export sweeps only the fields PATH (dotted, as listed, for example loads.surcharges.0.q)
and also opens each of their cases in the command language and exports a report (`export
r.html`), printing the seconds it took and its first line of output; a report that does
not end within the timeout, or an answer with an exception's class name, is unexpected.
The command language is served by the Kavreno program next to kavreno-cli, drawn here
with QT_QPA_PLATFORM=offscreen.

scripts/every-row.kvrno is a project with one row of every kind (soils, a rigid body,
water lines and isolines, surcharges of every type, anchors, nails, geotextiles, piles
with a demand table, earthquake loads) for sweeping them all.
"""
import json
import os
import subprocess
import sys
import tempfile
import time
from collections import Counter
from concurrent.futures import ThreadPoolExecutor

GANTI = [("text", "x"), ("number as text", "10"), ("null", None), ("record", {}), ("list", [])]
TAK_HINGGA = [("NaN", float("nan")), ("Infinity", float("inf")), ("-Infinity", float("-inf"))]
# The top-level keys that hold the active stage's inputs of the run (the other stages,
# analyses, pictures, annotations and the report's own keys are not read by it).
RUN_INPUTS = {"options", "geometry", "materials", "regions", "rigid_bodies", "water", "loads", "reinforcement",
              "earthwork", "analysis"}
# Words that only an escaped exception would show.
KELAS_GALAT = ("TypeError", "KeyError", "ValueError", "IndexError", "AttributeError", "ZeroDivisionError",
               "kavreno::", "std::", "terminate")


def daun(v, jalur=()):
    if isinstance(v, dict):
        for k, x in v.items():
            yield from daun(x, jalur + (k,))
    elif isinstance(v, list):
        for i, x in enumerate(v):
            yield from daun(x, jalur + (i,))
    elif isinstance(v, (int, float)) and not isinstance(v, bool):
        yield jalur


def cabang(v, jalur=()):
    """Every key of a record and every list that holds anything, as a path."""
    if isinstance(v, dict):
        for k, x in v.items():
            yield jalur + (k,)
            if isinstance(x, list) and x:
                yield jalur + (k, "[]")
            yield from cabang(x, jalur + (k,))
    elif isinstance(v, list):
        for i, x in enumerate(v):
            if isinstance(x, list) and x:
                yield jalur + (i, "[]")
            yield from cabang(x, jalur + (i,))


def tanpa(d, jalur):
    """The document with the key at jalur deleted, or the list at jalur emptied ("[]")."""
    salinan = json.loads(json.dumps(d))
    v = salinan
    for k in jalur[:-2]:
        v = v[k]
    if jalur[-1] == "[]":
        v[jalur[-2]] = []
    else:
        v = v[jalur[-2]] if len(jalur) > 1 else v
        del v[jalur[-1]]
    return salinan


def dengan(d, jalur, nilai):
    salinan = json.loads(json.dumps(d))
    v = salinan
    for k in jalur[:-1]:
        v = v[k]
    v[jalur[-1]] = nilai
    return salinan


def jalankan(cli, folder, no, isi, batas=120):
    p = os.path.join(folder, f"c{no}.kvrno")
    r = os.path.join(folder, f"c{no}.json")
    with open(p, "w", encoding="utf-8") as f:
        f.write(isi)
    try:
        hasil = subprocess.run([cli, "--check-run", p, r], capture_output=True, timeout=batas,
                               env=dict(os.environ, HOME=folder))
        kode, keluar = hasil.returncode, (hasil.stdout + hasil.stderr).decode("utf-8", "replace").strip()
    except subprocess.TimeoutExpired:
        kode, keluar = "timeout", ""
    err = None
    if os.path.exists(r + ".err"):
        with open(r + ".err", encoding="utf-8") as f:
            err = f.read()
    for x in (p, r, r + ".err"):
        if os.path.exists(x):
            os.remove(x)
    if kode == 0:
        return "ran", ""
    if kode == 3 and err is not None:
        return ("refused at open" if "is damaged and cannot be read" in err else "refused by the run"), err
    return "unexpected", f"exit {kode}: {keluar[:160]}"


def dibaca(jalur, d):
    """Whether the run reads the number at jalur: an input of the active stage, the counts
    of the random search only in a random search."""
    k = jalur.split(".")
    if k[0] not in RUN_INPUTS:
        return False
    if k[:2] == ["analysis", "random"] and d.get("analysis", {}).get("mode") != "random":
        return False
    return True


def siapkan(folder, nama, isi, perintah):
    """A folder of its own for one case: the project file, the command file that perintah(sub,
    project path) gives, and the environment that runs it there: (folder, command file, env)."""
    sub = os.path.join(folder, nama)
    os.makedirs(sub, exist_ok=True)
    p = os.path.join(sub, "c.kvrno")
    with open(p, "w", encoding="utf-8") as f:
        f.write(isi)
    skrip = os.path.join(sub, "s.txt")
    with open(skrip, "w", encoding="utf-8") as f:
        f.write(perintah(sub, p))
    return sub, skrip, dict(os.environ, HOME=sub, QT_QPA_PLATFORM="offscreen")


def ekspor(cli, folder, no, isi, batas):
    """Opens the file in the command language and exports a report of it: (seconds or
    "timeout", exit status, the output's first line)."""
    _, skrip, env = siapkan(folder, f"e{no}", isi, lambda sub, p: f"open {p}\nexport {os.path.join(sub, 'r.html')}\n")
    awal = time.monotonic()
    try:
        hasil = subprocess.run([cli, "--script", skrip, "--keep-going"], capture_output=True, timeout=batas, env=env)
        lama, kode = time.monotonic() - awal, hasil.returncode
        keluar = (hasil.stdout + hasil.stderr).decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        lama, kode, keluar = "timeout", None, ""
    # The answer that matters: the first refusal ("! ..."), else the last line.
    baris = [b for b in keluar.splitlines() if b.strip() and not b.startswith((">", "QPainterPath", "QStandardPaths"))]
    tolak = [b for b in baris if b.startswith("!")]
    return lama, kode, keluar, (tolak[0] if tolak else baris[-1] if baris else "")


def sesi(cli, folder, no, isi, batas):
    """Opens the file in the command language, exports every stage's report and the report
    of the active one, then asks for the project's summary: whether the session was ended by
    an error (and how), else None."""
    sub, skrip, env = siapkan(folder, f"s{no}", isi, lambda sub, p: (
        f"open {p}\nexport {os.path.join(sub, 'all.html')} all=yes\nexport {os.path.join(sub, 'r.html')}\ninfo\n"))
    try:
        hasil = subprocess.run([cli, "--script", skrip, "--keep-going"], capture_output=True, timeout=batas, env=env)
        kode, keluar = hasil.returncode, (hasil.stdout + hasil.stderr).decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        return "timeout"
    finally:
        subprocess.run(["rm", "-rf", sub])
    if "Unexpected error" in keluar:
        baris = [b for b in keluar.splitlines() if "Unexpected error" in b]
        return baris[0][:160]
    if kode not in (0, 1) or "> info" not in keluar:
        return f"exit {kode} before its last command"
    return None


def main():
    cli = os.path.abspath(sys.argv[1])
    argumen = sys.argv[2:]
    mode = [None]
    hilang = False
    tak_hingga = False
    jalur_ekspor = []
    batas = 120
    sesi_juga = False
    while argumen[:1] in (["--modes"], ["--missing"], ["--nonfinite"], ["--export"], ["--timeout"], ["--sessions"]):
        if argumen[0] == "--sessions":
            sesi_juga, argumen = True, argumen[1:]
        elif argumen[0] == "--missing":
            hilang, argumen = True, argumen[1:]
        elif argumen[0] == "--nonfinite":
            tak_hingga, argumen = True, argumen[1:]
        elif argumen[0] == "--export":
            jalur_ekspor, argumen = argumen[1].split(","), argumen[2:]
        elif argumen[0] == "--timeout":
            batas, argumen = float(argumen[1]), argumen[2:]
        else:
            mode, argumen = argumen[1].split(","), argumen[2:]
    contoh = argumen or ["examples/slope.kvrno", "examples/water.kvrno"]
    kasus = []
    isi_asli = {}
    for berkas in contoh:
        with open(berkas, encoding="utf-8") as f:
            asli = json.load(f)
        for m in mode:
            d = dengan(asli, ("analysis", "mode"), m) if m else asli
            nama_berkas = os.path.basename(berkas) + (f" [{m}]" if m else "")
            isi_asli[nama_berkas] = d
            if hilang:
                for jalur in cabang(d):
                    nama = "emptied" if jalur[-1] == "[]" else "deleted"
                    kasus.append((nama_berkas, ".".join(map(str, jalur)), nama,
                                  json.dumps(tanpa(d, jalur), ensure_ascii=False, indent=1)))
                continue
            for jalur in daun(d):
                if jalur_ekspor and ".".join(map(str, jalur)) not in jalur_ekspor:
                    continue  # with --export, only its fields
                for nama, nilai in (TAK_HINGGA if tak_hingga else GANTI):
                    kasus.append((nama_berkas, ".".join(map(str, jalur)), nama,
                                  json.dumps(dengan(d, jalur, nilai), ensure_ascii=False, indent=1)))
    hitung = Counter()
    aneh = []
    with tempfile.TemporaryDirectory() as folder, ThreadPoolExecutor(3) as pool:
        hasil = pool.map(lambda a: jalankan(cli, folder, a[0], a[1][3], batas), enumerate(kasus))
        for (berkas, jalur, nama, isi), (jenis, teks) in zip(kasus, hasil):
            if tak_hingga and jenis == "ran" and dibaca(jalur, isi_asli[berkas]):
                jenis, teks = "unexpected", "exit 0: the run read a number that is not finite"
            hitung[jenis] += 1
            if jenis == "unexpected":
                aneh.append(f"{berkas} {jalur} ({nama}): {teks}")
        print(f"{len(kasus)} files")
        for jenis in ("ran", "refused at open", "refused by the run", "unexpected"):
            print(f"{jenis}: {hitung[jenis]}")
        for a in aneh:
            print("  " + a)
        if sesi_juga:
            akhir = list(pool.map(lambda a: sesi(cli, folder, a[0], a[1][3], batas), enumerate(kasus)))
            berhenti = [(k, a) for k, a in zip(kasus, akhir) if a]
            print(f"sessions ended by an error: {len(berhenti)} of {len(kasus)}")
            for (berkas, jalur, nama, _), a in berhenti:
                print(f"  session: {berkas} {jalur} ({nama}): {a}")
                aneh.append(f"session: {berkas} {jalur} ({nama})")
                hitung["unexpected"] += 1
        # One report at a time: each draws at full processor.
        for no, (berkas, jalur, nama, isi) in enumerate(kasus):
            if jalur not in jalur_ekspor:
                continue
            lama, kode, keluar, pertama = ekspor(cli, folder, no, isi, batas)
            galat = [k for k in KELAS_GALAT if k in keluar]
            waktu = lama if lama == "timeout" else f"{lama:.1f} s"
            print(f"export r.html: {berkas} {jalur} ({nama}): {waktu}, exit {kode}: {pertama[:160]}")
            if lama == "timeout" or galat:
                aneh.append(f"export r.html: {berkas} {jalur} ({nama}): {waktu} {' '.join(galat)}")
                hitung["unexpected"] += 1
    return 1 if aneh else 0


if __name__ == "__main__":
    sys.exit(main())
