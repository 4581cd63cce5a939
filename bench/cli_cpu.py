#!/usr/bin/env python3
"""CPU time (user + system) of zendrilo-cli against its floors, in turns.

Usage: cli_cpu.py CLI FILE [ROUNDS] [THUMBNAILER ...]

Runs, ROUNDS times in turn: /bin/true and `CLI --version`; `wrestool -l`
and `CLI list`; `wrestool -x --type=14` and `CLI extract`; and each
THUMBNAILER given at -s 128. Prints the median CPU and wall time of each
and the ratios the goals name. CPU is the kernel's count for each finished
child (wait4), so the script's own work is not in it.
"""
import os
import shutil
import statistics
import sys
import tempfile
import time


def main():
    cli, file = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 21
    thumbnailers = sys.argv[4:]
    work = tempfile.mkdtemp()
    out = os.path.join(work, "out")
    commands = {
        "true": ["/bin/true"],
        "version": [cli, "--version"],
        "wrestool -l": ["wrestool", "-l", file],
        "list": [cli, "list", file],
        "wrestool -x": ["wrestool", "-x", "--type=14", "-o", out, file],
        "extract": [cli, "extract", file, out],
    }
    for n, thumbnailer in enumerate(thumbnailers):
        commands[f"thumbnailer {n}"] = [thumbnailer, "-s", "128", file,
                                        os.path.join(work, "t.png")]
    quiet = [(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
             (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)]
    cpu = {name: [] for name in commands}
    wall = {name: [] for name in commands}
    try:
        for _ in range(rounds):
            for name, command in commands.items():
                shutil.rmtree(out, ignore_errors=True)
                os.mkdir(out)
                start = time.perf_counter()
                # posix_spawn, so that no copy of this interpreter runs
                # in the child before the program does.
                pid = os.posix_spawn(shutil.which(command[0]), command, os.environ,
                                     file_actions=quiet)
                _, _, usage = os.wait4(pid, 0)
                wall[name].append(time.perf_counter() - start)
                cpu[name].append(usage.ru_utime + usage.ru_stime)
    finally:
        shutil.rmtree(work)
    median = {name: statistics.median(cpu[name]) for name in commands}
    for name in commands:
        print(f"{name:14} cpu {median[name] * 1000:8.2f} ms   "
              f"wall {statistics.median(wall[name]) * 1000:8.2f} ms")
    print(f"version / true (cpu):          {median['version'] / median['true']:.2f}")
    print(f"list / wrestool -l (cpu):      {median['list'] / median['wrestool -l']:.3f}")
    print(f"extract / wrestool -x (cpu):   {median['extract'] / median['wrestool -x']:.3f}")


if __name__ == "__main__":
    main()
