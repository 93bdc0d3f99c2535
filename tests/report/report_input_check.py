#!/usr/bin/env python3
"""`quentar report` on logs that give it little or nothing, and on sources and options it cannot use:
a page that says so and never shows NaN, or one line on standard error and the documented exit
status, with an existing report left as it was."""
import argparse
import json
import os
import shutil
import sqlite3
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quentar", required=True)
    parser.add_argument("--dir", required=True)
    args = parser.parse_args()
    shutil.rmtree(args.dir, ignore_errors=True)
    os.makedirs(args.dir)
    d = lambda *names: os.path.join(args.dir, *names)
    env = dict(os.environ, QUENTAR_SIM_CLOCK="virtual")
    env.pop("QUENTAR_LOG", None)

    # The logs: one record; none (that record's file with the record taken out, a test's liberty);
    # 35 checks that all read the same.
    scenario = d("same.json")
    with open(scenario, "w") as file:
        json.dump({"devices": [{"adapter": {"device_id": "0x002A", "answers": {
            "OID_802_11_RSSI": [{"value": -58}], "OID_VENDOR_RX_STATS": [{"rx_stats": [40, 37]}]}}}], "wlan": {}},
            file)
    def check(log, serial):
        subprocess.run([args.quentar, "--scenario", scenario, "check", "--min", "-65", "--serial", serial,
                        "--station", "st-1", "--fixture", "fx-A", "--log", log], env=env, check=True,
                       stdout=subprocess.DEVNULL)
    check(d("one.db"), "SN1")
    # A copy through SQLite's backup: the log's pages may still be in its write-ahead log.
    with sqlite3.connect(d("one.db")) as source, sqlite3.connect(d("empty.db")) as empty:
        source.backup(empty)
        empty.execute("DELETE FROM check_record")
    for i in range(35):
        check(d("same.db"), f"SN{i}")
    with open(d("not-sqlite.db"), "w") as file:
        file.write("this is not a station log\n")
    os.makedirs(d("a-folder"))
    with open(d("kept.html"), "w") as file:
        file.write("an older report\n")

    rows = [
        # name, arguments after `report`, exit status, what standard error holds, page text expected
        ("an empty log", ["--log", d("empty.db"), "--out", d("empty.html")], 0, "", "no check in this range"),
        ("a log with one record", ["--log", d("one.db"), "--out", d("one.html")], 0, "", "baseline incomplete"),
        ("a series with zero spread", ["--log", d("same.db"), "--out", d("same.html")], 0, "", "in control"),
        ("a range with nothing in it", ["--log", d("same.db"), "--since", "2999-01-01", "--out", d("none.html")], 0,
         "", "no check in this range"),
        ("a log that does not exist", ["--log", d("missing.db"), "--out", d("kept.html")], 66, "missing.db", None),
        ("a file that is not SQLite", ["--log", d("not-sqlite.db"), "--out", d("kept.html")], 73, "not-sqlite.db",
         None),
        ("a folder as the log", ["--log", d("a-folder"), "--out", d("kept.html")], 73, "a-folder", None),
        ("a malformed connection string", ["--log", "postgresql://[::1", "--out", d("kept.html")], 69, "postgresql",
         None),
        ("no log named", ["--out", d("kept.html")], 64, "--log", None),
        ("a page that cannot be written", ["--log", d("one.db"), "--out", d("no-such-folder", "page.html")], 73,
         "page.html", None),
        ("a baseline below two", ["--log", d("one.db"), "--baseline", "1", "--out", d("kept.html")], 64,
         "--baseline", None),
        ("a time that is not one", ["--log", d("one.db"), "--since", "yesterday", "--out", d("kept.html")], 64,
         "--since", None),
    ]
    failures = 0
    for name, arguments, status, stderr_has, page_has in rows:
        run = subprocess.run([args.quentar, "report", *arguments], env=env, capture_output=True, text=True)
        problems = []
        if run.returncode != status:
            problems.append(f"expected exit {status}, got {run.returncode}")
        if status == 0 or status == 1:
            out = arguments[arguments.index("--out") + 1]
            with open(out, encoding="utf-8") as file:
                page = file.read()
            if page_has not in page:
                problems.append(f"expected the page to say {page_has!r}")
            for word in ("NaN", "nan", "inf"):
                if f">{word}" in page or f"{word}<" in page or f'"{word}' in page:
                    problems.append(f"expected no {word} on the page")
            json_run = subprocess.run([args.quentar, "--json", "report", *arguments], env=env, capture_output=True,
                                      text=True)
            objects = [json.loads(line) for line in json_run.stdout.splitlines()]
            if not objects or objects[-1]["kind"] != "summary":
                problems.append(f"expected JSON Lines ending in a summary, got {json_run.stdout!r}")
        else:
            if run.stdout:
                problems.append(f"expected nothing on standard output, got {run.stdout!r}")
            if stderr_has not in run.stderr:
                problems.append(f"expected standard error to name {stderr_has!r}, got {run.stderr!r}")
            if status != 64 and len(run.stderr.strip().splitlines()) != 1:
                problems.append(f"expected one line on standard error, got {run.stderr!r}")
            with open(d("kept.html")) as file:
                if file.read() != "an older report\n":
                    problems.append("expected the existing report left as it was")
        for problem in problems:
            print(f"FAIL: {name}: {problem}")
        failures += 1 if problems else 0
    print(f"{len(rows) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
