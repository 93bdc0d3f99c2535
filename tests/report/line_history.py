#!/usr/bin/env python3
"""Writes a line's history into a station log through `quentar check --log`, for the report's tests.

Stations x fixtures x units, each check on a simulated machine whose adapter reads the unit's own
level on each antenna (unit-to-unit sigma about 1.5 dB, a little jitter, whole dBm), a golden-unit
check on every fixture every 50 units. Cases: `worn`, one fixture's antenna 1 cable losing 0.05 dB
a unit from unit 200; `line-wide`, every station losing the same on both antennas at once;
`healthy`; `constant`, every reading the same. Each fixture's checks run in order in a worker of
its own, the fixtures side by side.
"""
import argparse
import concurrent.futures
import json
import os
import random
import subprocess
import sys

NOMINAL_DBM = (-55, -58)
MIN_DBM = -65
MAX_IMBALANCE_DB = 12
# The simulated 0x002A adapter reports a receive statistic 96 above the level in dBm.
RX_STATS_OFFSET = 96


def scenario(levels):
    stats = [level + RX_STATS_OFFSET for level in levels]
    return {
        "description": "a unit on the line's fixture",
        "devices": [{"adapter": {"device_id": "0x002A", "answers": {
            "OID_802_11_RSSI": [{"value": levels[0]}],
            "OID_VENDOR_RX_STATS": [{"rx_stats": stats}]}}}],
        "wlan": {},
    }


def run_fixture(args, station, fixture, rng, first, end):
    """Checks units first..end-1 of one station's fixture, in order."""
    name, fixture_name = f"st-{station + 1}", "fx-" + "AB"[fixture] if fixture < 2 else f"fx-{fixture}"
    path = os.path.join(args.workdir, f"{name}-{fixture_name}.json")
    env = dict(os.environ, QUENTAR_SIM_CLOCK="virtual")
    for unit in range(first, end):
        golden = unit > 0 and unit % 50 == 0
        for purpose in (["golden"] if golden else []) + ["production"]:
            loss = 0.05 * (unit - args.onset) if unit >= args.onset else 0.0
            levels = []
            for antenna in range(2):
                level = NOMINAL_DBM[antenna]
                if args.case != "constant":
                    level += (0 if purpose == "golden" else rng.gauss(0, 1.5)) + rng.gauss(0, 0.5)
                worn = args.case == "worn" and (station, fixture, antenna) == (2, 1, 1)
                if worn or (args.case == "line-wide" and purpose == "production"):
                    level -= loss
                levels.append(int(round(level)))
            with open(path, "w") as file:
                json.dump(scenario(levels), file)
            serial = f"GOLDEN-{name}-{fixture_name}" if purpose == "golden" else f"SN{unit:05d}-{name}-{fixture_name}"
            command = [args.quentar, "--json", "--scenario", path, "check", "--min", str(MIN_DBM),
                       "--max-imbalance", str(MAX_IMBALANCE_DB), "--serial", serial, "--station", name,
                       "--line", "line-1", "--fixture", fixture_name, "--cable", f"{name}-{fixture_name}-cable-1",
                       "--purpose", purpose, "--log", args.log]
            done = subprocess.run(command, env=env, capture_output=True, text=True)
            if done.returncode not in (0, 1):
                raise RuntimeError(f"{' '.join(command)}: exit {done.returncode}: {done.stderr.strip()}")
            read = [a["rssi_dbm"] for a in json.loads(done.stdout)["antennas"]]
            if read != levels:
                raise RuntimeError(f"{serial}: expected the adapter to read {levels}, got {read}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--quentar", required=True)
    parser.add_argument("--log", required=True, help="an SQLite file or a postgresql:// connection string")
    parser.add_argument("--workdir", required=True, help="where the scenario files go")
    parser.add_argument("--case", choices=["worn", "line-wide", "healthy", "constant"], default="worn")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--stations", type=int, default=5)
    parser.add_argument("--fixtures", type=int, default=2)
    parser.add_argument("--units", type=int, default=400, help="per fixture")
    parser.add_argument("--onset", type=int, default=200)
    args = parser.parse_args()
    os.makedirs(args.workdir, exist_ok=True)
    # The line's first check runs alone: the log and its schema are made before the other fixtures
    # start (ten processes creating one new SQLite file at once can find it locked).
    rngs = {(s, f): random.Random(args.seed * 1000 + s * 10 + f)
            for s in range(args.stations) for f in range(args.fixtures)}
    run_fixture(args, 0, 0, rngs[(0, 0)], 0, 1)
    with concurrent.futures.ThreadPoolExecutor(max_workers=len(rngs)) as pool:
        futures = [pool.submit(run_fixture, args, s, f, rng, 1 if (s, f) == (0, 0) else 0, args.units)
                   for (s, f), rng in rngs.items()]
        for future in futures:
            future.result()
    return 0


if __name__ == "__main__":
    sys.exit(main())
