#!/usr/bin/env python3
"""Wrong types in one field each: every number of the example projects replaced in turn by
a text, a number written as text, null, a record and a list, each file run through
`kavreno-cli --check-run`, and the outcomes counted. With --missing, every key of every
record is deleted in turn and every list that holds anything is emptied in turn instead.

    scripts/sweep-types.py build/apps/kavreno-cli/kavreno-cli [--missing] [--modes M,..] [examples/*.kvrno]

An outcome is "ran" (exit 0), "refused at open" or "refused by the run" (exit 3 with its
.err file: the damaged-file sentence, or the input finding or engine sentence), or
"unexpected" (any other exit, a missing .err file, or a timeout). The fields of the
unexpected cases are listed; the exit status is 1 when there is any.
"""
import json
import os
import subprocess
import sys
import tempfile
from collections import Counter
from concurrent.futures import ThreadPoolExecutor

GANTI = [("text", "x"), ("number as text", "10"), ("null", None), ("record", {}), ("list", [])]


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


def jalankan(cli, folder, no, isi):
    p = os.path.join(folder, f"c{no}.kvrno")
    r = os.path.join(folder, f"c{no}.json")
    with open(p, "w", encoding="utf-8") as f:
        f.write(isi)
    try:
        hasil = subprocess.run([cli, "--check-run", p, r], capture_output=True, timeout=120,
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


def main():
    cli = sys.argv[1]
    argumen = sys.argv[2:]
    mode = [None]
    hilang = False
    while argumen[:1] in (["--modes"], ["--missing"]):
        if argumen[0] == "--missing":
            hilang, argumen = True, argumen[1:]
        else:
            mode, argumen = argumen[1].split(","), argumen[2:]
    contoh = argumen or ["examples/slope.kvrno", "examples/water.kvrno"]
    kasus = []
    for berkas in contoh:
        with open(berkas, encoding="utf-8") as f:
            asli = json.load(f)
        for m in mode:
            d = dengan(asli, ("analysis", "mode"), m) if m else asli
            nama_berkas = os.path.basename(berkas) + (f" [{m}]" if m else "")
            if hilang:
                for jalur in cabang(d):
                    nama = "emptied" if jalur[-1] == "[]" else "deleted"
                    kasus.append((nama_berkas, ".".join(map(str, jalur)), nama,
                                  json.dumps(tanpa(d, jalur), ensure_ascii=False, indent=1)))
                continue
            for jalur in daun(d):
                for nama, nilai in GANTI:
                    kasus.append((nama_berkas, ".".join(map(str, jalur)), nama,
                                  json.dumps(dengan(d, jalur, nilai), ensure_ascii=False, indent=1)))
    hitung = Counter()
    aneh = []
    with tempfile.TemporaryDirectory() as folder, ThreadPoolExecutor(3) as pool:
        hasil = pool.map(lambda a: jalankan(cli, folder, a[0], a[1][3]), enumerate(kasus))
        for (berkas, jalur, nama, _), (jenis, teks) in zip(kasus, hasil):
            hitung[jenis] += 1
            if jenis == "unexpected":
                aneh.append(f"{berkas} {jalur} ({nama}): {teks}")
    print(f"{len(kasus)} files")
    for jenis in ("ran", "refused at open", "refused by the run", "unexpected"):
        print(f"{jenis}: {hitung[jenis]}")
    for a in aneh:
        print("  " + a)
    return 1 if aneh else 0


if __name__ == "__main__":
    sys.exit(main())
