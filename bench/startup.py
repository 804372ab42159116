#!/usr/bin/env python3
"""Start-up of the window program against WebKitGTK's MiniBrowser opening the same page from disk.

    bench/startup.py PROGRAM PAGE_DIR [--runs N]   prints one JSON object

Both run on one Xvfb display of their own, each with its own warm HOME (one untimed launch
first), turn by turn. Start-up is the time from launching the process to the first frame in
which the page shows content, seen from outside by reading the screen: the first grab below
MiniBrowser's toolbar holding more distinct colours than an empty window (black root plus one
background fill) can. The same observer and rule apply to both. Memory is summed over the whole
process tree (program, WebKit web and network processes) three seconds after that frame.
"""
import argparse
import ctypes
import ctypes.util
import json
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from proctree import tree_memory

MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
SCREEN_W, SCREEN_H = 1600, 1000
TOP = 60  # below MiniBrowser's toolbar; the program's centred window starts lower
CONTENT_COLOURS = 8  # an empty window shows at most three (root, window, page background)
SETTLE_SECONDS = 3.0
TIMEOUT_SECONDS = 30.0


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class Screen:
    """Reads the root window of a display through Xlib (no image tool is fast enough to poll)."""

    def __init__(self, display: str):
        self.x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGetImage.restype = ctypes.POINTER(XImage)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                       ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x11.XFree.argtypes = [ctypes.c_void_p]
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            sys.exit(f"cannot open display {display}")
        self.root = self.x11.XDefaultRootWindow(self.display)

    def colours(self) -> int:
        """Distinct pixel values among every 7th pixel below the toolbar line."""
        image = self.x11.XGetImage(self.display, self.root, 0, TOP, SCREEN_W, SCREEN_H - TOP,
                                   0xFFFFFFFF, 2)  # AllPlanes, ZPixmap
        data = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * image.contents.height)
        self.x11.XFree(image.contents.data)
        self.x11.XFree(image)
        return len(set(memoryview(data).cast("I")[::7]))


def start_xvfb() -> tuple[subprocess.Popen, str]:
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0",
                             f"{SCREEN_W}x{SCREEN_H}x24", "-nolisten", "tcp"],
                            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as pipe:
        return xvfb, f":{pipe.readline().strip()}"


def environment(display: str, home: str) -> dict[str, str]:
    folders = {name: os.path.join(home, name) for name in ("data", "config", "cache", "runtime")}
    for folder in folders.values():
        os.makedirs(folder, mode=0o700, exist_ok=True)
    return {"PATH": os.environ["PATH"], "DISPLAY": display, "HOME": home,
            "XDG_DATA_HOME": folders["data"], "XDG_CONFIG_HOME": folders["config"],
            "XDG_CACHE_HOME": folders["cache"], "XDG_RUNTIME_DIR": folders["runtime"],
            "NO_AT_BRIDGE": "1", "GTK_A11Y": "none"}


def stop(process: subprocess.Popen) -> None:
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    time.sleep(0.5)  # the WebKit processes leave when their parent has gone


def launch(command: list[str], env: dict[str, str], screen: Screen) -> dict:
    started = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while screen.colours() < CONTENT_COLOURS:
            if process.poll() is not None:
                return {"error": f"{os.path.basename(command[0])} exited with {process.returncode}"}
            if time.monotonic() - started > TIMEOUT_SECONDS:
                return {"error": "no content on screen"}
        first_paint_ms = (time.monotonic() - started) * 1000
        time.sleep(SETTLE_SECONDS)
        if process.poll() is not None:
            return {"error": f"{os.path.basename(command[0])} exited with {process.returncode}"}
        return {"first_paint_ms": first_paint_ms, **tree_memory(process.pid)}
    finally:
        stop(process)


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("page_dir", help="the interface built with relative paths, for file://")
    parser.add_argument("--runs", type=int, default=9)
    options = parser.parse_args()

    subjects = {
        "tessavol": [os.path.abspath(options.program)],
        # Module scripts from file:// need file access from file URLs.
        "minibrowser": [MINIBROWSER, "--allow-file-access-from-file-urls=true",
                        "file://" + os.path.abspath(os.path.join(options.page_dir, "index.html"))],
    }
    xvfb, display = start_xvfb()
    results: dict[str, list[dict]] = {name: [] for name in subjects}
    failures: dict[str, dict] = {}
    try:
        screen = Screen(display)
        with tempfile.TemporaryDirectory(prefix="tessavol-startup-") as work:
            homes = {name: environment(display, os.path.join(work, name)) for name in subjects}
            for turn in range(options.runs + 1):
                for name, command in subjects.items():
                    if name in failures:
                        continue
                    run = launch(command, homes[name], screen)
                    if "error" in run:
                        failures[name] = run
                    elif turn > 0:  # the first launch fills caches and creates the data folder
                        results[name].append(run)
    finally:
        stop(xvfb)

    summary = dict(failures)
    for name, runs in results.items():
        if name in failures:
            continue
        summary[name] = {
            "first_paint_ms": statistics.median(r["first_paint_ms"] for r in runs),
            "first_paint_range_ms": [min(r["first_paint_ms"] for r in runs),
                                     max(r["first_paint_ms"] for r in runs)],
            "pss_kb": statistics.median(r["pss_kb"] for r in runs),
            "rss_kb": statistics.median(r["rss_kb"] for r in runs),
            "uss_kb": statistics.median(r["uss_kb"] for r in runs),
            "runs": len(runs),
        }
    print(json.dumps(summary))


if __name__ == "__main__":
    main()
