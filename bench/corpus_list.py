#!/usr/bin/env python3
"""A corpus listed in one run against wrestool run once per file, in turns.

Usage: corpus_list.py CLI [ROUNDS] [FOLDER]

Lists every .exe and .dll below FOLDER (default: Wine's Windows files)
with `CLI list --json --null --files-from LIST`, and with `wrestool -l`
once per file, ROUNDS times in turn (default 7). Prints the median wall
and CPU time of each, their ratio, and files per second per core. CPU is
the kernel's count for the finished children (wait4).
"""
import os
import statistics
import sys
import tempfile
import time


def run(argv, stdin=None):
    """Wall seconds and CPU seconds (user + system) of one child."""
    actions = [(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
               (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)]
    if stdin:
        actions.append((os.POSIX_SPAWN_OPEN, 0, stdin, os.O_RDONLY, 0))
    start = time.perf_counter()
    pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=actions)
    _, _, usage = os.wait4(pid, 0)
    return time.perf_counter() - start, usage.ru_utime + usage.ru_stime


def main():
    cli = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    folder = sys.argv[3] if len(sys.argv) > 3 else "/usr/lib/x86_64-linux-gnu/wine"
    files = sorted(os.path.join(root, name)
                   for root, _, names in os.walk(folder) for name in names
                   if name.endswith((".exe", ".dll"))
                   and os.path.isfile(os.path.join(root, name)))
    with tempfile.NamedTemporaryFile(delete=False) as listing:
        listing.write(b"".join(os.fsencode(f) + b"\0" for f in files))
    ours, theirs = [], []
    for _ in range(rounds):
        ours.append(run([cli, "list", "--json", "--null", "--files-from", listing.name]))
        wall = cpu = 0.0
        for file in files:
            w, c = run(["wrestool", "-l", file])
            wall, cpu = wall + w, cpu + c
        theirs.append((wall, cpu))
    os.unlink(listing.name)
    ours_wall = statistics.median(w for w, _ in ours)
    ours_cpu = statistics.median(c for _, c in ours)
    theirs_wall = statistics.median(w for w, _ in theirs)
    theirs_cpu = statistics.median(c for _, c in theirs)
    print(f"{len(files)} files, medians of {rounds} rounds")
    print(f"zendrilo-cli list --json --files-from: wall {ours_wall * 1000:.0f} ms, "
          f"CPU {ours_cpu * 1000:.0f} ms, {len(files) / ours_cpu:.0f} files/s per core")
    print(f"wrestool -l once per file:             wall {theirs_wall * 1000:.0f} ms, "
          f"CPU {theirs_cpu * 1000:.0f} ms")
    print(f"ratio: wall {ours_wall / theirs_wall:.3f}, CPU {ours_cpu / theirs_cpu:.3f} "
          f"(goal: at most 0.1)")


if __name__ == "__main__":
    main()
