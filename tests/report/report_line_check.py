#!/usr/bin/env python3
"""A line's history written through `quentar check --log`, then `quentar --json report` on it: the
worn cable is flagged in time as fixture or cable and no other series is; a shift of the whole line
is units or access point."""
import argparse
import json
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ONSET = 200
WITHIN = 120


def fail(message):
    print(f"FAIL: {message}")
    print("0 passed, 1 failed")
    sys.exit(1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quentar", required=True)
    parser.add_argument("--dir", required=True)
    parser.add_argument("--case", choices=["worn", "line-wide"], required=True)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--server-dir", help="a test server's folder (log-test-server.sh): log there, not to a file")
    args = parser.parse_args()
    shutil.rmtree(args.dir, ignore_errors=True)
    os.makedirs(args.dir)
    if args.server_dir:
        with open(os.path.join(args.server_dir, "port")) as file:
            port = file.read().strip()
        database = f"line_{args.case.replace('-', '_')}_{args.seed}"
        subprocess.run(["psql", "-h", "127.0.0.1", "-p", port, "-U", "postgres", "-d", "postgres", "-qAt",
                        "-c", f"DROP DATABASE IF EXISTS {database}", "-c", f"CREATE DATABASE {database}"], check=True)
        log = f"postgresql://postgres@127.0.0.1:{port}/{database}"
    else:
        log = os.path.join(args.dir, "line.db")
    subprocess.run([sys.executable, os.path.join(HERE, "line_history.py"), "--quentar", args.quentar, "--log", log,
                    "--workdir", os.path.join(args.dir, "scenarios"), "--case", args.case, "--seed", str(args.seed),
                    "--onset", str(ONSET)], check=True)
    report = subprocess.run([args.quentar, "--json", "report", "--log", log, "--out", os.path.join(args.dir, "page.html"),
                             "--svg", os.path.join(args.dir, "svg")], capture_output=True, text=True)
    if report.returncode != 1:
        fail(f"expected exit 1 (a flag), got {report.returncode}: {report.stderr.strip()}")
    objects = [json.loads(line) for line in report.stdout.splitlines()]
    kinds = [o["kind"] for o in objects]
    if kinds.count("summary") != 1 or kinds[-1] != "summary":
        fail(f"expected one summary, last; got kinds {sorted(set(kinds))}")
    series = [o for o in objects if o["kind"] == "series" and o["quantity"] == "rssi_dbm"]
    flags = [o for o in objects if o["kind"] == "flag"]
    summary = objects[-1]
    if len(series) != 20:
        fail(f"expected 20 antenna series, got {len(series)}")
    if summary["units"] != 4000 or summary["checks"] != 4000 or summary["flags"] != len(flags):
        fail(f"expected 4000 units and checks and {len(flags)} flags in the summary, got {summary}")
    if args.case == "worn":
        if len(flags) != 1:
            fail(f"expected exactly one flag, got {[(f['station'], f['fixture'], f['antenna']) for f in flags]}")
        flag = flags[0]
        where = (flag["station"], flag["fixture"], flag["antenna"])
        if where != ("st-3", "fx-B", 1):
            fail(f"expected the flag on st-3 fx-B antenna 1, got {where}")
        if flag["cause"] != "fixture_or_cable" or flag["direction"] != "falling":
            fail(f"expected a falling fixture_or_cable flag, got {flag['cause']} {flag['direction']}")
        if not ONSET < flag["confirmed_record"] <= ONSET + WITHIN:
            fail(f"expected the flag within {WITHIN} units of unit {ONSET}, got record {flag['confirmed_record']}")
        if not flag["first_check"] or not flag["first_time"] or len(flag["other_stations"]) != 4:
            fail(f"expected the first check, its time and four other stations, got {flag}")
        flagged = [s for s in series if s["flagged"]]
        if [(s["station"], s["fixture"], s["antenna"]) for s in flagged] != [where]:
            fail(f"expected only the worn series flagged, got {flagged}")
    else:
        if len(series) != sum(1 for f in flags if f["cause"] == "units_or_access_point" and f["direction"] == "falling"):
            fail(f"expected every antenna series flagged as units_or_access_point, got "
                 f"{[(f['station'], f['fixture'], f['antenna'], f['cause']) for f in flags]}")
    print(f"{args.case} seed {args.seed}: {len(flags)} flag(s) as expected")
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
