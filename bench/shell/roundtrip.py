#!/usr/bin/env python3
"""Round trip of a trivial command (cancel_search) from the page, through WebKitWebDriver.

The page's clock is coarse (about 1 ms), so calls are timed in batches of sequential calls and
the median of the batch averages is reported.
Usage: xvfb-run -a python3 bench/shell/roundtrip.py [executable]
"""
import json
import os
import socket
import subprocess
import sys
import time
import urllib.error
import urllib.request

EXE = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                      "build/release/src/shell/kelvo-search-automation")
BATCHES, PER_BATCH = 60, 100

SCRIPT = """
const [batches, perBatch, done] = arguments;
(async () => {
  const bridge = window.__KELVO_BRIDGE__;
  for (let i = 0; i < 200; i++) await bridge.invoke('cancel_search', {});  // warm-up
  const averages = [];
  for (let b = 0; b < batches; b++) {
    const start = performance.now();
    for (let i = 0; i < perBatch; i++) await bridge.invoke('cancel_search', {});
    averages.push((performance.now() - start) / perBatch);
  }
  averages.sort((x, y) => x - y);
  return averages;
})().then(done, (e) => done({ error: String(e) }));
"""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def main():
    port = free_port()
    driver = subprocess.Popen(["WebKitWebDriver", f"--port={port}"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def call(method, path, body=None):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(f"http://127.0.0.1:{port}{path}", data=data,
                                         method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=120) as response:
                return json.loads(response.read())
        except urllib.error.HTTPError as error:
            return json.loads(error.read())

    try:
        for _ in range(100):
            try:
                call("GET", "/status")
                break
            except OSError:
                time.sleep(0.05)
        caps = {"webkitgtk:browserOptions": {"binary": EXE, "args": []}}
        session = call("POST", "/session", {"capabilities": {"alwaysMatch": caps}})["value"]
        sid = session["sessionId"]
        averages = call("POST", f"/session/{sid}/execute/async",
                        {"script": SCRIPT, "args": [BATCHES, PER_BATCH]})["value"]
        call("DELETE", f"/session/{sid}")
        if isinstance(averages, dict):
            sys.exit(f"the page failed: {averages}")
        median = averages[len(averages) // 2]
        print(f"round trip of cancel_search: median {median * 1000:.0f} us "
              f"(batch averages {averages[0] * 1000:.0f} to {averages[-1] * 1000:.0f} us, "
              f"{BATCHES} x {PER_BATCH} calls)")
    finally:
        driver.terminate()


if __name__ == "__main__":
    main()
