#!/usr/bin/env python3
"""Soak run: one long headless autoplay game (an hour of game time by default) with its resident memory
sampled as it runs. Prints the memory after the first minute of game time, the highest and the last
value, their drift, and the error lines the run logged.

    tools/soak.py [--seconds 3600] [--seed 1] [--binary build/vortanix]

The game's workload ramps (later waves and levels hold several times the people and cars of the first
minute, and the object pools grow to the largest wave played), so the memory after the first minute is
printed but the leak check compares like with like: for each level, the highest memory of its sessions
in the second half of the run against those in the first half. Exits 1 when that grows by more than
--tolerance (5 %) for any level played in both halves, or when the run logged an error line.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import threading
import time


def rss_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        return None
    return None


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--seconds", type=float, default=3600, help="game seconds to play")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--binary", default=os.path.join(here, "..", "build", "vortanix"))
    p.add_argument("--tolerance", type=float, default=0.05)
    p.add_argument("--level", type=int, help="start every run at this level (default: the saved progress)")
    a = p.parse_args()
    with tempfile.TemporaryDirectory(prefix="vx-soak-") as data:
        log = os.path.join(data, "run.log")
        report = os.path.join(data, "report.json")
        cmd = [a.binary, "--headless", "--autoplay", "--seconds", str(a.seconds), "--seed", str(a.seed),
               "--data-dir", os.path.join(data, "d"), "--report", report, "--log", log]
        if a.level:
            cmd += ["--level", str(a.level)]
        started = time.time()
        proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        samples = []  # (real seconds, RSS KiB)
        def sample():
            while proc.poll() is None:
                kib = rss_kib(proc.pid)
                if kib:
                    samples.append((time.time() - started, kib))
                time.sleep(0.05)
        t = threading.Thread(target=sample)
        t.start()
        proc.wait()
        t.join()
        real = time.time() - started
        with open(report) as f:
            r = json.load(f)
        errors = [line.rstrip() for line in open(log) if "[error]" in line]
    if not samples:
        print("no memory samples", file=sys.stderr)
        return 1
    # Game time runs at a steady pace in a headless run, so real time maps to game time linearly.
    per_game_second = real / max(1.0, r["gameTime"])
    after_minute = next((kib for s, kib in samples if s >= 60 * per_game_second), samples[-1][1])
    highest = max(kib for _, kib in samples)
    last = samples[-1][1]
    drift = (last - after_minute) / after_minute
    sessions = r.get("bot", {}).get("sessions", [])
    growth = level_growth(sessions, samples, per_game_second, r["gameTime"])
    print(f"game time {r['gameTime']:.0f} s in {real:.0f} s real; {len(sessions)} sessions "
          f"({sum(s['result'] == 'won' for s in sessions)} won)")
    print(f"resident memory: {after_minute / 1024:.1f} MiB after the first minute, highest {highest / 1024:.1f} MiB, "
          f"last {last / 1024:.1f} MiB, drift {drift:+.1%}")
    marks = [samples[int(i * (len(samples) - 1) / 10)] for i in range(11)]
    print("memory over the run (MiB): " + ", ".join(f"{kib / 1024:.0f}" for _, kib in marks))
    for level, (first, second, change) in sorted(growth.items()):
        print(f"level {level}: highest per session {first / 1024:.1f} MiB in the first half, "
              f"{second / 1024:.1f} MiB in the second, {change:+.1%}")
    print(f"error lines: {len(errors)}")
    for line in errors[:10]:
        print("  " + line)
    leaking = [level for level, (_, _, change) in growth.items() if change > a.tolerance]
    return 0 if not leaking and not errors else 1


def level_growth(sessions, samples, per_game_second, game_time):
    """{level: (mean session peak in the first half, in the second half, relative change)} for the levels
    played in both halves. A session's window is placed by its game seconds; the menus between sessions
    share the remaining game time evenly."""
    if not sessions:
        return {}
    gap = max(0.0, game_time - sum(s["gameSeconds"] for s in sessions)) / len(sessions)
    start, peaks = 0.0, []  # (level, start game second, peak KiB)
    for s in sessions:
        begin, end = (start + gap) * per_game_second, (start + gap + s["gameSeconds"]) * per_game_second
        inside = [kib for t, kib in samples if begin <= t <= end]
        if inside:
            peaks.append((s["level"], start, max(inside)))
        start += gap + s["gameSeconds"]
    growth = {}
    for level in {p[0] for p in peaks}:
        first = [kib for lv, t, kib in peaks if lv == level and t < game_time / 2]
        second = [kib for lv, t, kib in peaks if lv == level and t >= game_time / 2]
        if first and second:
            a, b = sum(first) / len(first), sum(second) / len(second)
            growth[level] = (a, b, (b - a) / a)
    return growth


if __name__ == "__main__":
    sys.exit(main())
