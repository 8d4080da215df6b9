#!/usr/bin/env python3
"""The build benchmark: one run, our build against `zip -r -6` on the same files.

    python3 bench/run_bench.py [--pages 2000] [--images 6000] [--scale 10] [--quobel build/quobel]

Generates a site (seeded), then times, on the same files:
  - the reference: `zip -r -6 -q` of the whole site folder (the same deflate work, no crawl);
  - our build: `quobel /c` of a project whose start page is the site's index.htm.
and prints both times, their ratio and our peak memory against the budget
2 x largest file + 64 MiB. With --scale K > 1 it also builds a site K times smaller and
prints how the time grows with the size (a linear cost grows by about K).
Each measurement is the best of --runs runs.
"""

import argparse
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def run_measured(cmd, cwd=None, env=None):
    """Runs cmd; returns (seconds, peak resident set in bytes)."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, cwd=cwd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.perf_counter() - start
    err = proc.stderr.read().decode(errors="replace")
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed: {' '.join(cmd)}\n{err}")
    return elapsed, usage.ru_maxrss * 1024


def best(runs, fn):
    results = [fn() for _ in range(runs)]
    return min(r[0] for r in results), max(r[1] for r in results)


def measure_site(work, quobel, pages, images, runs, label):
    site = os.path.join(work, f"site-{pages}")
    if not os.path.exists(site):
        subprocess.run([sys.executable, os.path.join(HERE, "gen_site.py"), site, "--pages", str(pages),
                        "--images", str(images), "--seed", "7"], check=True, stdout=subprocess.DEVNULL)
    largest = max(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(site) for f in fs)
    total = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(site) for f in fs)
    env = dict(os.environ, QUOBEL_CONFIG_DIR=os.path.join(work, "cfg"))
    project = os.path.join(work, f"bench-{pages}.qbp")
    output = os.path.join(work, f"out-{pages}.qbk")
    subprocess.run([quobel, "--set", f"StartFile={site}/index.htm", f"OutputFile={output}", "OutputType=1",
                    "NavBar=1", "BrandMarkFile=", "FileTypes=", project], check=True, env=env)
    archive = os.path.join(work, f"ref-{pages}.zip")

    def ref():
        if os.path.exists(archive):
            os.remove(archive)
        return run_measured(["zip", "-r", "-6", "-q", archive, "."], cwd=site)

    ref_time, _ = best(runs, ref)
    our_time, our_peak = best(runs, lambda: run_measured([quobel, "/c", project, "--console"], env=env))
    listing = subprocess.run([quobel, "--list", output], capture_output=True, text=True, env=env)
    if listing.returncode != 0:
        sys.exit("the output does not read back: " + listing.stderr)
    entries = sum(1 for line in listing.stdout.splitlines() if line.strip()[:1].isdigit())
    print(f"{label}: {pages} pages, {images} images, {total / 2**20:.1f} MiB, largest file {largest} bytes, "
          f"{entries} entries packed")
    print(f"  zip -r -6:   {ref_time:7.2f} s")
    print(f"  quobel /c:   {our_time:7.2f} s   ratio quobel/zip = {our_time / ref_time:.2f} (target <= 1.00)")
    budget = 2 * largest + 64 * 2**20
    print(f"  peak memory: {our_peak / 2**20:7.1f} MiB   budget 2 x largest + 64 MiB = {budget / 2**20:.1f} MiB"
          f"   ratio = {our_peak / budget:.2f} (target < 1.00)")
    return our_time


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--pages", type=int, default=2000)
    ap.add_argument("--images", type=int, default=6000)
    ap.add_argument("--scale", type=int, default=10, help="also build a site this many times smaller")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--quobel", default=os.path.join(HERE, "..", "build", "quobel"))
    ap.add_argument("--keep", help="work folder to keep (default: a temporary one)")
    args = ap.parse_args()
    quobel = os.path.abspath(args.quobel)
    work = args.keep or tempfile.mkdtemp(prefix="quobel-bench-")
    os.makedirs(work, exist_ok=True)
    try:
        big = measure_site(work, quobel, args.pages, args.images, args.runs, "site")
        if args.scale > 1:
            small = measure_site(work, quobel, max(1, args.pages // args.scale),
                                 max(1, args.images // args.scale), args.runs, f"site / {args.scale}")
            print(f"scaling: {args.scale} x the site costs {big / small:.2f} x the time "
                  f"(target <= {args.scale * 1.1:.1f})")
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
