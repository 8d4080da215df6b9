#!/usr/bin/env python3
"""The reading-back benchmark: --list and --extract on containers made for the purpose.

    python3 bench/extract_bench.py [--entries 40000] [--bomb-mib 1024] [--quobel build/quobel]

In one run:
  - extraction time: `quobel --extract` of containers of N/2 and N small entries, each
    against the reference of writing the same files (same names, same bytes) from Python
    into an empty folder; prints both ratios and how the time grows from N/2 to N (a linear
    cost grows by about 2);
  - memory: `--list` and `--extract` of a container whose one member inflates to --bomb-mib
    MiB, with their peak resident set (the budget for --list is 100 MB; --extract streams,
    so it stays far below the member's size).
The containers are written here directly (header, one-member ZIP archives, scrambled table).
"""

import argparse
import io
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile
import zlib

MEMBER = "...hs4tda."


def scramble(data: bytes) -> bytes:
    out = bytearray(len(data))
    k = 7129
    for i, p in enumerate(data):
        c = p ^ (k >> 8)
        out[i] = c
        k = ((k + c) * 46918 + 83181) & 0xFFFF
    return bytes(out)


def checksum(data: bytes) -> bytes:
    return b"%08X" % zlib.adler32(data)


def one_member_zip(data: bytes = b"", zeros: int = 0) -> bytes:
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
        if zeros:
            with z.open(MEMBER, "w", force_zip64=zeros >= (1 << 32)) as f:
                chunk = bytes(1 << 20)
                for _ in range(zeros >> 20):
                    f.write(chunk)
        else:
            z.writestr(MEMBER, data)
    return buf.getvalue()


def write_container(path, entries):
    """entries: list of (table name, archive bytes)."""
    block = scramble(b"TEST 2" + b" " * 361)
    header_rest = block + checksum(block)
    with open(path, "wb") as f:
        f.write(b"*M2E*4A" + b"0" * 20 + header_rest)
        offsets, sums, pos = [], [], 402
        for _, archive in entries:
            offsets.append(pos)
            sums.append(checksum(archive))
            f.write(archive)
            pos += len(archive)
        rows = [b"%d|%s|%s|" % (o, n.encode(), s) for o, (n, _), s in zip(offsets, entries, sums)]
        rows.append(b"%d|STOP|00000000|" % pos)
        table = scramble(b"".join(rows))
        f.write(table + checksum(table))
        total = pos + len(table) + 8
        f.seek(7)
        f.write(b"%010d%010d" % (pos, total))


def run_measured(cmd):
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed: {' '.join(cmd)}\n{proc.stderr.read().decode(errors='replace')}")
    return elapsed, usage.ru_maxrss * 1024


def small_entries(n):
    return [(f"PAGE{i}.HTM", b"<p>page %d</p>" % i) for i in range(n)]


def reference_write(folder, files):
    start = time.perf_counter()
    os.mkdir(folder)
    for i, (name, data) in enumerate(files, start=1):
        with open(os.path.join(folder, "%04d-%s" % (i, name)), "wb") as f:
            f.write(data)
    return time.perf_counter() - start


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--entries", type=int, default=40000)
    ap.add_argument("--bomb-mib", type=int, default=1024)
    ap.add_argument("--quobel", default=os.path.join(os.path.dirname(__file__), "..", "build", "quobel"))
    ap.add_argument("--runs", type=int, default=3)
    args = ap.parse_args()
    quobel = os.path.abspath(args.quobel)
    work = tempfile.mkdtemp(prefix="quobel-extract-bench-")
    try:
        times = {}
        for n in (args.entries // 2, args.entries):
            files = [("", b"")] + small_entries(n - 1)
            container = os.path.join(work, f"c{n}.qbk")
            write_container(container, [(name, one_member_zip(data)) for name, data in files])
            best_ours = best_ref = float("inf")
            for r in range(args.runs):
                target = os.path.join(work, f"x{n}-{r}")
                ours, _ = run_measured([quobel, "--extract", container, target])
                shutil.rmtree(target)
                ref = reference_write(os.path.join(work, f"r{n}-{r}"), files)
                shutil.rmtree(os.path.join(work, f"r{n}-{r}"))
                best_ours, best_ref = min(best_ours, ours), min(best_ref, ref)
            times[n] = best_ours
            print(f"{n} entries: --extract {best_ours:.2f} s, writing the same files {best_ref:.2f} s, "
                  f"ratio {best_ours / best_ref:.2f}")
        small, large = args.entries // 2, args.entries
        print(f"growth from {small} to {large} entries: {times[large] / times[small]:.2f} (linear: about 2)")

        bomb = os.path.join(work, "bomb.qbk")
        write_container(bomb, [("", one_member_zip()), ("BIG.HTM", one_member_zip(zeros=args.bomb_mib << 20))])
        size = os.path.getsize(bomb)
        t, rss = run_measured([quobel, "--list", bomb])
        print(f"--list of a {size / 1e6:.1f} MB container whose member inflates to {args.bomb_mib} MiB: "
              f"{t:.2f} s, peak {rss / 1e6:.1f} MB (budget 100 MB)")
        t, rss = run_measured([quobel, "--extract", bomb, os.path.join(work, "bomb-out")])
        written = os.path.getsize(os.path.join(work, "bomb-out", "0002-BIG.HTM"))
        print(f"--extract of it: {t:.2f} s, {written / 1e6:.0f} MB written, peak {rss / 1e6:.1f} MB")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
