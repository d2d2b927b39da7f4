#!/usr/bin/env python3
"""Balance runs: M seeded autoplay games, played headless in parallel processes, summed up per level
as a Markdown table, a CSV file and an SVG chart.

    tools/balance.py [--runs 20] [--levels 1,2,3] [--jobs N] [--out balance/] [--binary build/vortanix]
                     [--each-level]

By default each run is one seed playing in sequence from level 1 on a fresh data folder, the way a
player does: a won level goes on to the next (the player taps NEXT), a lost one is retried (RETRY, which
resumes at the lost wave with the car's build kept), until the highest level asked for has been won or
--max-sessions / --max-seconds run out. A level's row counts each seed's first try at it: the win rate
is the share of those first tries won, over the seeds that reached the level.

With --each-level every run instead starts at one level (--level, so with an empty build) and plays one
session. What a run reports is the scripted player's record of its sessions (the report's "bot" member).
A sequence whose time ran out in the middle of a session is counted below the table, with how many of
those had only 1-3 enemies left (a hunt that got stuck rather than a long fight).
"""
import argparse
import collections
import csv
import json
import os
import statistics
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor


def play(binary, seed, args):
    with tempfile.TemporaryDirectory(prefix="vx-balance-") as data:
        cmd = [binary, "--headless", "--autoplay", "--seed", str(seed), "--data-dir", data, "--report", "-"] + args
        done = subprocess.run(cmd, capture_output=True, text=True)
        if done.returncode != 0:
            return None, done.stderr[-400:]
        return json.loads(done.stdout), None


def run_one(binary, level, seed, max_seconds):
    report, error = play(binary, seed, ["--sessions", "1", "--level", str(level), "--seconds", str(max_seconds)])
    if error is not None:
        return [{"level": level, "seed": seed, "error": error}]
    sessions = report.get("bot", {}).get("sessions", [])
    session = sessions[0] if sessions else {"result": "playing"}
    session.update({"seed": seed, "level": level, "try": 1, "errors": report.get("errors", 0),
                    "totalWaves": report.get("wave", {}).get("total", 0)})
    return [session]


def run_sequence(binary, top_level, seed, max_seconds, max_sessions):
    """One seed from level 1 on: its sessions, each marked with its try at its level."""
    report, error = play(binary, seed, ["--sessions", str(max_sessions), "--seconds", str(max_seconds)])
    if error is not None:
        return [{"level": 1, "seed": seed, "error": error}]
    sessions = [s for s in report.get("bot", {}).get("sessions", []) if s["level"] <= top_level]
    tries = collections.Counter()
    for s in sessions:
        tries[s["level"]] += 1
        # Only the last session can be unfinished, and only because the run's time ran out.
        s.update({"seed": seed, "try": tries[s["level"]], "errors": None, "totalWaves": None})
    # A run's error lines cannot be told apart by session: they go with its first one.
    if sessions:
        sessions[0]["runErrors"] = report.get("errors", 0)
        # An unfinished last session with only a few enemies left is a hunt that got stuck.
        if sessions[-1]["result"] == "playing":
            sessions[-1]["enemiesLeft"] = report.get("enemies", {}).get("alive")
    return sessions


def waves_per_level():
    """Waves of each level, from the shipped wave data."""
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "data", "waves")
    waves = {}
    for name in os.listdir(folder) if os.path.isdir(folder) else []:
        if name.startswith("level_") and name.endswith(".json"):
            with open(os.path.join(folder, name)) as f:
                waves[int(name[6:-5])] = len(json.load(f).get("waves", []))
    return waves


WAVES = waves_per_level()


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def fmt(v, digits=1):
    return "–" if v is None else f"{v:.{digits}f}"


def summarise(runs):
    by_level = collections.defaultdict(list)
    for r in runs:
        if r.get("try", 1) == 1:
            by_level[r["level"]].append(r)
    tries_to_win = collections.defaultdict(list)
    for r in runs:
        if r.get("result") == "won":
            tries_to_win[r["level"]].append(r["try"])
    rows = []
    for level in sorted(by_level):
        rs = [r for r in by_level[level] if "error" not in r and r["result"] != "playing"]
        won = sum(r["result"] == "won" for r in rs)
        waves = [r["wavesCleared"] for r in rs]
        damage_per_wave = [r["damageTaken"] / max(1, r["wavesCleared"] + (r["result"] != "won")) for r in rs]
        total_waves = [r["totalWaves"] for r in rs if r["totalWaves"]]
        rows.append({
            "level": level,
            "runs": len(rs),
            "failedRuns": len(by_level[level]) - len(rs),
            "winRate": won / len(rs) if rs else 0,
            "medianTriesToWin": median(tries_to_win[level]),
            "medianWavesReached": median(waves),
            "totalWaves": total_waves[0] if total_waves else WAVES.get(level, 0),
            "medianSessionSeconds": median([r["gameSeconds"] for r in rs]),
            "medianFirstKillSeconds": median([r["firstKillSeconds"] for r in rs]),
            "medianFirstLevelUpSeconds": median([r["firstLevelUpSeconds"] for r in rs]),
            "levelUpShare": sum(r["firstLevelUpSeconds"] is not None for r in rs) / len(rs) if rs else 0,
            "medianDamagePerWave": median(damage_per_wave),
            "errorLines": sum(r["errors"] for r in rs) if all(r["errors"] is not None for r in rs) else None,
        })
    picks = collections.Counter(g for r in runs if "error" not in r for g in r.get("picked", []))
    return rows, picks


def write_markdown(path, rows, picks, run_errors=None, unfinished=None):
    with open(path, "w") as f:
        f.write("| level | runs | win rate | tries to win | waves cleared (median) | session s | first kill s "
                "| first level-up s | runs with a level-up | damage per wave | error lines |\n")
        f.write("|---|---|---|---|---|---|---|---|---|---|---|\n")
        for r in rows:
            f.write(f"| {r['level']} | {r['runs']} | {r['winRate']:.0%} | {fmt(r['medianTriesToWin'], 0)} | "
                    f"{fmt(r['medianWavesReached'], 0)}/"
                    f"{r['totalWaves']} | {fmt(r['medianSessionSeconds'])} | {fmt(r['medianFirstKillSeconds'])} | "
                    f"{fmt(r['medianFirstLevelUpSeconds'])} | {r['levelUpShare']:.0%} | "
                    f"{fmt(r['medianDamagePerWave'])} | {'–' if r['errorLines'] is None else r['errorLines']} |\n")
        if run_errors is not None:
            f.write(f"\nError lines over all runs: {run_errors}\n")
        if unfinished is not None:
            few = sum(1 for left in unfinished if left is not None and 1 <= left <= 3)
            f.write(f"\nSequences that ran out of time in a session: {len(unfinished)} "
                    f"(with 1-3 enemies left: {few})\n")
        if picks:
            common = picks.most_common()
            f.write("\nMost picked: " + ", ".join(f"{g} ({n})" for g, n in common[:3]) + "  \n")
            f.write("Least picked: " + ", ".join(f"{g} ({n})" for g, n in common[-3:]) + "\n")


def write_csv(path, rows):
    with open(path, "w", newline="") as f:
        w = csv.DictWriter(f, fieldnames=list(rows[0].keys()) if rows else ["level"])
        w.writeheader()
        w.writerows(rows)


def write_svg(path, rows):
    """Win rate per level as bars, with the median waves reached written above each."""
    width, height, margin, bar = 120 + 140 * len(rows), 320, 50, 80
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" font-family="sans-serif">',
             f'<rect width="{width}" height="{height}" fill="#141B2A"/>',
             f'<text x="{margin}" y="28" fill="#FFFFFF" font-size="18">Win rate per level</text>']
    plot = height - 2 * margin
    for i, r in enumerate(rows):
        x = margin + 20 + i * 140
        h = plot * r["winRate"]
        y = height - margin - h
        parts.append(f'<rect x="{x}" y="{y:.1f}" width="{bar}" height="{h:.1f}" fill="#FF8A1F" rx="6"/>')
        parts.append(f'<text x="{x + bar / 2}" y="{y - 8:.1f}" fill="#FFD23F" font-size="15" text-anchor="middle">'
                     f'{r["winRate"]:.0%}</text>')
        parts.append(f'<text x="{x + bar / 2}" y="{height - margin + 22}" fill="#FFFFFF" font-size="15" '
                     f'text-anchor="middle">level {r["level"]}</text>')
    parts.append(f'<line x1="{margin}" y1="{height - margin}" x2="{width - margin}" y2="{height - margin}" '
                 f'stroke="#FFFFFF" stroke-width="1"/>')
    parts.append("</svg>")
    with open(path, "w") as f:
        f.write("\n".join(parts) + "\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--runs", type=int, default=20, help="seeds (with --each-level: sessions per level)")
    p.add_argument("--levels", default="1,2,3", help="levels to sum up; a sequence plays up to the highest")
    p.add_argument("--jobs", type=int, default=os.cpu_count())
    p.add_argument("--out", default="balance")
    p.add_argument("--binary", default=os.path.join(here, "..", "build", "vortanix"))
    p.add_argument("--max-seconds", type=float, default=None,
                   help="game seconds a run may take (default 900 per level played)")
    p.add_argument("--max-sessions", type=int, default=12, help="sessions a sequence may take")
    p.add_argument("--first-seed", type=int, default=1)
    p.add_argument("--each-level", action="store_true", help="start every run at its level with an empty build")
    a = p.parse_args()
    levels = [int(v) for v in a.levels.split(",") if v]
    seeds = [a.first_seed + i for i in range(a.runs)]
    with ThreadPoolExecutor(max_workers=max(1, a.jobs)) as pool:
        if a.each_level:
            jobs = [(lvl, seed) for lvl in levels for seed in seeds]
            batches = pool.map(lambda job: run_one(a.binary, job[0], job[1], a.max_seconds or 900), jobs)
        else:
            top = max(levels)
            seconds = a.max_seconds or 900 * top
            batches = pool.map(lambda seed: run_sequence(a.binary, top, seed, seconds, a.max_sessions), seeds)
        runs = [r for batch in batches for r in batch if r["level"] in levels]
    failed = [r for r in runs if "error" in r]
    for r in failed:
        print(f"level {r['level']} seed {r['seed']} failed: {r['error']}", file=sys.stderr)
    rows, picks = summarise(runs)
    os.makedirs(a.out, exist_ok=True)
    run_errors = None if a.each_level else sum(r.get("runErrors", 0) for r in runs)
    unfinished = None if a.each_level else [r.get("enemiesLeft") for r in runs if r.get("result") == "playing"]
    write_markdown(os.path.join(a.out, "balance.md"), rows, picks, run_errors, unfinished)
    write_csv(os.path.join(a.out, "balance.csv"), rows)
    write_svg(os.path.join(a.out, "balance.svg"), rows)
    with open(os.path.join(a.out, "runs.json"), "w") as f:
        json.dump(runs, f, indent=1)
    print(("Each level on its own" if a.each_level else "In sequence from level 1") +
          f", seeds {seeds[0]}-{seeds[-1]}:\n")
    print(open(os.path.join(a.out, "balance.md")).read())
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
