#!/usr/bin/env python3
"""The report's page in a real headless Chromium, driven over the DevTools protocol on a pipe (no
network, no extra package): it loads with no console error, no exception and no request but its own
file, it draws its charts (the screenshot is far from blank), and the flagged series is marked, on
the page and in the picture. The screenshot stays beside the page as the run's artefact."""
import argparse
import base64
import fcntl
import json
import os
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

WIDTH, HEIGHT = 1500, 2400
FLAG_RED = (192, 57, 43)


class Browser:
    def __init__(self, chromium, profile):
        to_child, self.write = os.pipe()
        self.read, from_child = os.pipe()
        # Chromium reads fd 3 and writes fd 4: the child's ends move there from numbers above both.
        to_child, from_child = (self.above(fd) for fd in (to_child, from_child))

        def pipes():
            os.dup2(to_child, 3)
            os.dup2(from_child, 4)

        command = [chromium, "--headless", "--disable-gpu", "--disable-background-networking",
                   "--disable-component-update", "--disable-sync", "--no-first-run", "--no-default-browser-check",
                   f"--user-data-dir={profile}", "--remote-debugging-pipe", "about:blank"]
        if os.geteuid() == 0:
            command.insert(1, "--no-sandbox")
        self.process = subprocess.Popen(command, preexec_fn=pipes, pass_fds=(3, 4),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_child)
        os.close(from_child)
        self.buffer = b""
        self.next_id = 0
        self.events = []

    @staticmethod
    def above(fd):
        moved = fcntl.fcntl(fd, fcntl.F_DUPFD, 10)
        os.close(fd)
        return moved

    def receive(self, deadline):
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.read], [], [], left)[0]:
                raise TimeoutError("Chromium did not answer in time")
            chunk = os.read(self.read, 1 << 20)
            if not chunk:
                raise RuntimeError("Chromium closed the pipe")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, params=None, session=None, timeout=30):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.write, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while True:
            answer = self.receive(deadline)
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise RuntimeError(f"{method}: {answer['error']}")
                return answer["result"]
            self.events.append(answer)

    def wait_for(self, method, timeout=30):
        deadline = time.monotonic() + timeout
        while not any(e.get("method") == method for e in self.events):
            self.events.append(self.receive(deadline))

    def close(self):
        try:
            self.call("Browser.close", timeout=10)
        except (RuntimeError, TimeoutError, OSError):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self.read)
        os.close(self.write)


def pixels(png):
    """RGB rows of an 8-bit RGB or RGBA PNG, as Chromium writes them."""
    assert png[:8] == b"\x89PNG\r\n\x1a\n"
    at, data, width, height, channels = 8, b"", 0, 0, 0
    while at < len(png):
        length, kind = struct.unpack(">I4s", png[at:at + 8])
        body = png[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), f"unexpected PNG type {depth}/{colour}"
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            data += body
        at += 12 + length
    raw = zlib.decompress(data)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--screenshot", required=True)
    parser.add_argument("--flagged", required=True, help="the id of the chart that must be marked")
    parser.add_argument("--chromium", default=shutil.which("chromium") or "chromium")
    args = parser.parse_args()
    page_url = "file://" + os.path.abspath(args.page)
    problems = []
    profile = tempfile.mkdtemp(prefix="quentar-report-chromium-")
    browser = Browser(args.chromium, profile)
    try:
        target = browser.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = browser.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        for domain in ("Page", "Runtime", "Log", "Network"):
            browser.call(f"{domain}.enable", session=session)
        browser.call("Emulation.setDeviceMetricsOverride",
                     {"width": WIDTH, "height": HEIGHT, "deviceScaleFactor": 1, "mobile": False}, session=session)
        browser.call("Page.navigate", {"url": page_url}, session=session)
        browser.wait_for("Page.loadEventFired")

        def evaluate(expression):
            return browser.call("Runtime.evaluate", {"expression": expression, "returnByValue": True},
                                session=session)["result"].get("value")

        charts = evaluate("document.querySelectorAll('.chart svg').length")
        marked = evaluate("Array.from(document.querySelectorAll('.chart.flagged')).map(e => e.id)")
        text = evaluate("document.body.innerText")
        scripts = evaluate("document.scripts.length")
        shot = base64.b64decode(browser.call("Page.captureScreenshot", {"format": "png"}, session=session)["data"])
    finally:
        browser.close()
        shutil.rmtree(profile, ignore_errors=True)
    with open(args.screenshot, "wb") as file:
        file.write(shot)

    for event in browser.events:
        method, params = event.get("method"), event.get("params", {})
        if method == "Network.requestWillBeSent" and params["request"]["url"] != page_url:
            problems.append(f"a request for {params['request']['url']}")
        elif method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "assert", "warning"):
            problems.append(f"console {params['type']}: {params.get('args')}")
        elif method == "Runtime.exceptionThrown":
            problems.append(f"exception: {params.get('exceptionDetails', {}).get('text')}")
        elif method == "Log.entryAdded" and params["entry"]["level"] in ("error", "warning"):
            problems.append(f"log {params['entry']['level']}: {params['entry']['text']}")
    if scripts != 0:
        problems.append(f"expected no script on the page, got {scripts}")
    if not charts or charts < 10:
        problems.append(f"expected the charts drawn, got {charts} SVG charts")
    if marked != [args.flagged]:
        problems.append(f"expected only {args.flagged} marked as flagged, got {marked}")
    for word in ("NaN", "Infinity", "undefined"):
        if word in (text or ""):
            problems.append(f"expected no {word} on the page")

    width, height, channels, rows = pixels(shot)
    inked = red = 0
    for row in rows[::2]:
        for x in range(0, width * channels, channels * 2):
            r, g, b = row[x], row[x + 1], row[x + 2]
            inked += 1 if r + g + b < 600 else 0
            red += 1 if abs(r - FLAG_RED[0]) < 30 and abs(g - FLAG_RED[1]) < 30 and abs(b - FLAG_RED[2]) < 30 else 0
    sampled = (height // 2) * (width // 2)
    if inked < sampled * 0.02:
        problems.append(f"expected charts in the screenshot, got {inked} of {sampled} sampled pixels inked")
    if red < 500:
        problems.append(f"expected the flag's red in the screenshot, got {red} sampled pixels")

    for problem in problems:
        print(f"FAIL: {problem}")
    print(f"page {args.page}: {charts} charts, marked {marked}, {inked} inked and {red} red pixels sampled; "
          f"screenshot {args.screenshot}")
    print(f"{0 if problems else 1} passed, {1 if problems else 0} failed")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
