#!/usr/bin/env python3
"""The build benchmark: one run, our build against `zip -r -6` and the machine's deflate limit.

    python3 bench/run_bench.py [--pages 2000] [--images 6000] [--scale 10] [--links 300]
                               [--runs 3] [--quobel build-release/quobel]

Generates seeded sites, then times, on the same files:
  - `zip -r -6 -q` of the whole site folder (the same deflate work, no crawl);
  - the machine's deflate limit: `tar cf - . | pigz -6 -p N` with N the number of cores
    (level 6 on every core; reading the files with tar is a small part of it);
  - our build: `quobel /c` of a project whose start page is the site's index.htm;
and prints the times, the ratios, our peak memory against the budget 2 x largest file +
64 MiB, and (under strace, when it is installed) the system calls per stored file; first
the size of the Windows reader QbkView.exe, which every stand-alone output begins with; for
the attribute-heavy site also the page scanner's throughput on one core (bench/scan_bench).
Sites: the base site; a link-heavy, documentation-style site (--links per page); an
attribute-heavy site like a generated API reference (--attrs rows per page); and with
--scale K > 1 a site K times larger, with how the time grows (linear: about K).
Each time is the median of --runs runs (one run for the large site).
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
CORES = os.cpu_count() or 1


def run_measured(cmd, cwd=None, env=None, shell=False):
    """Runs cmd; returns (seconds, peak resident set in bytes, CPU seconds)."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, cwd=cwd, env=env, shell=shell, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.perf_counter() - start
    err = proc.stderr.read().decode(errors="replace")
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed: {cmd}\n{err}")
    return elapsed, usage.ru_maxrss * 1024, usage.ru_utime + usage.ru_stime


def median(runs, fn):
    results = [fn() for _ in range(runs)]
    return (statistics.median(r[0] for r in results), max(r[1] for r in results),
            statistics.median(r[2] for r in results))


def syscalls(cmd, env, work):
    """Total system calls of cmd and the failed ones, counted by strace; None without it."""
    if not shutil.which("strace"):
        return None
    out = os.path.join(work, "strace.txt")
    subprocess.run(["strace", "-f", "-c", "-o", out] + cmd, env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True)
    with open(out) as f:
        for line in f:
            m = re.match(r"\s*100\.00\s+\S+\s+\S+\s+(\d+)\s+(\d+)?\s*total", line)
            if m:
                return int(m.group(1)), int(m.group(2) or 0)
    return None


def measure_site(work, quobel, label, pages, images, links, runs, attrs=0):
    site = os.path.join(work, f"site-{pages}-{images}-{links}-{attrs}")
    if not os.path.exists(site):
        subprocess.run([sys.executable, os.path.join(HERE, "gen_site.py"), site, "--pages", str(pages),
                        "--images", str(images), "--links", str(links), "--attrs", str(attrs), "--seed", "7"],
                       check=True, stdout=subprocess.DEVNULL)
    largest = max(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(site) for f in fs)
    total = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(site) for f in fs)
    env = dict(os.environ, QUOBEL_CONFIG_DIR=os.path.join(work, "cfg"))
    project = os.path.join(work, f"bench-{pages}-{links}-{attrs}.qbp")
    output = os.path.join(work, f"out-{pages}-{links}-{attrs}.qbk")
    subprocess.run([quobel, "--set", f"StartFile={site}/index.htm", f"OutputFile={output}", "OutputType=1",
                    "NavBar=1", "BrandMarkFile=", "FileTypes=", project], check=True, env=env,
                   stdout=subprocess.DEVNULL)
    archive = os.path.join(work, "ref.zip")

    def zip_ref():
        if os.path.exists(archive):
            os.remove(archive)
        return run_measured(["zip", "-r", "-6", "-q", archive, "."], cwd=site)

    build = [quobel, "/c", project, "--console"]
    zip_time, _, _ = median(runs, zip_ref)
    os.remove(archive)
    limit_time = None
    if shutil.which("pigz"):
        limit_time, _, _ = median(runs, lambda: run_measured(f"tar cf - . | pigz -6 -p {CORES} > /dev/null",
                                                           cwd=site, shell=True))
    our_time, our_peak, our_cpu = median(runs, lambda: run_measured(build, env=env))
    listing = subprocess.run([quobel, "--list", output], capture_output=True, text=True, env=env)
    if listing.returncode != 0:
        sys.exit("the output does not read back: " + listing.stderr)
    entries = sum(1 for line in listing.stdout.splitlines() if line.strip()[:1].isdigit())
    print(f"{label}: {pages} pages, {images} images, {links} navigation links per page, "
          f"{total / 2**20:.1f} MiB, largest file {largest} bytes, {entries} entries packed")
    print(f"  zip -r -6:          {zip_time:7.2f} s")
    if limit_time:
        print(f"  pigz -6 -p {CORES} (limit): {limit_time:7.2f} s")
    print(f"  quobel /c:          {our_time:7.2f} s   quobel/zip = {our_time / zip_time:.2f} (target <= 0.40)"
          + (f"   quobel/limit = {our_time / limit_time:.2f}" if limit_time else ""))
    print(f"  CPU over wall time: {our_cpu / our_time:.2f} ({our_cpu:.2f} s of CPU on {CORES} cores)")
    budget = 2 * largest + 64 * 2**20
    print(f"  peak memory: {our_peak / 2**20:7.1f} MiB   budget 2 x largest + 64 MiB = {budget / 2**20:.1f} MiB"
          f"   ratio = {our_peak / budget:.2f} (target <= 1.00)")
    scanner = os.path.join(os.path.dirname(quobel), "bench", "scan_bench")
    if attrs and os.path.exists(scanner):
        # The page scanner alone, on one core, against finding the same pages' tags.
        lines = subprocess.run([scanner, site], capture_output=True, text=True, check=True).stdout
        for line in lines.splitlines()[1:]:
            print("  " + line)
    calls = syscalls(build, env, work)
    if calls:
        print(f"  system calls: {calls[0]} ({calls[1]} failed), {calls[0] / entries:.1f} per stored file")
    return our_time


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--pages", type=int, default=2000)
    ap.add_argument("--images", type=int, default=6000)
    ap.add_argument("--scale", type=int, default=10, help="also build a site this many times larger (1: none)")
    ap.add_argument("--links", type=int, default=300, help="navigation links per page of the link-heavy site (0: none)")
    ap.add_argument("--attrs", type=int, default=40,
                    help="rows of a generated API reference per page of the attribute-heavy site (0: none)")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--quobel", default=os.path.join(HERE, "..", "build", "quobel"))
    ap.add_argument("--keep", help="work folder to keep (default: a temporary one)")
    args = ap.parse_args()
    quobel = os.path.abspath(args.quobel)
    # The Windows reader that every stand-alone output begins with: its size is each
    # output's overhead.
    reader = os.path.join(os.path.dirname(quobel), "QbkView.exe")
    if os.path.exists(reader):
        size = os.path.getsize(reader)
        print(f"Windows reader QbkView.exe: {size} bytes ({size / 2**20:.2f} MiB, target < 1 MiB)")
    else:
        print("Windows reader QbkView.exe: not built (needs mingw-w64)")
    work = args.keep or tempfile.mkdtemp(prefix="quobel-bench-")
    os.makedirs(work, exist_ok=True)
    try:
        base = measure_site(work, quobel, "site", args.pages, args.images, 0, args.runs)
        if args.links:
            measure_site(work, quobel, "link-heavy site", args.pages, args.pages, args.links, args.runs)
        if args.attrs:
            measure_site(work, quobel, "attribute-heavy site", args.pages, args.pages // 10, 0, args.runs,
                         attrs=args.attrs)
        if args.scale > 1:
            big = measure_site(work, quobel, f"site x {args.scale}", args.pages * args.scale,
                               args.images * args.scale, 0, 1)
            print(f"scaling: {args.scale} x the site costs {big / base:.2f} x the time "
                  f"(target <= {args.scale * 1.1:.1f})")
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
