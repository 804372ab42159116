#!/usr/bin/env python3
"""Prints bench/run's table from the benchmark binary's JSON and the start-up and IPC results.

    bench/table.py BENCH_JSON STARTUP_JSON IPC_JSON

Every ratio is Tessavol's figure over the reference's: for times and memory lower is better,
for throughputs higher is better. Targets are reported, never asserted.
"""
import json
import os
import sys
from dataclasses import dataclass


@dataclass
class Row:
    area: str
    figure: str
    ours: float | None
    reference: float | None
    reference_name: str
    unit: str  # "ms", "us", "MB/s", "req/s", "MB"
    target: str = ""
    met: bool | None = None
    note: str = ""


def load(path: str) -> dict:
    try:
        with open(path) as file:
            return json.load(file)
    except (OSError, ValueError) as error:
        return {"error": str(error)}


class Benchmarks:
    """The medians of the benchmark binary's repetitions, by run name."""

    def __init__(self, report: dict):
        self.medians, self.errors = {}, {}
        for run in report.get("benchmarks", []):
            if run.get("error_occurred"):
                self.errors[run["run_name"]] = run.get("error_message", "failed")
            elif run.get("aggregate_name") == "median":
                self.medians[run["run_name"]] = run
        self.used: set[str] = set()

    def get(self, name: str) -> dict | None:
        self.used.add(name)
        return self.medians.get(name)

    def time_us(self, name: str) -> float | None:
        run = self.get(name)
        if run is None:
            return None
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[run["time_unit"]]
        return run["real_time"] * scale

    def rate(self, name: str, key: str, scale: float = 1.0) -> float | None:
        run = self.get(name)
        return None if run is None or key not in run else run[key] * scale

    def missing(self, name: str) -> str:
        return self.errors.get(name, "not built")


def storage_rows(b: Benchmarks) -> list[Row]:
    pairs = [
        ("vocabulary_page, filter + sort, 100 of 50,000 words", "BM_VocabularyPageCommand/real_time",
         "BM_VocabularyPageBareSql/real_time"),
        ("vocabulary_save, 50,000 words", "BM_VocabularySaveCommand/real_time",
         "BM_VocabularySaveBareSql/real_time"),
        ("review_session, scheduled, 10 of 50,000 words", "BM_ReviewSessionCommand/real_time",
         "BM_ReviewSessionBareSql/real_time"),
        ("review_due_count, 50,000 words", "BM_ReviewDueCountCommand/real_time",
         "BM_ReviewDueCountBareSql/real_time"),
        ("dictionary_lookup, cache hit of 20,000 entries", "BM_DictionaryLookupCachedCommand/real_time",
         "BM_DictionaryLookupCachedBareSql/real_time"),
        ("dictionary_lookup job, offline dictionary", "BM_DictionaryLookupOfflineJob/real_time",
         "BM_DictionaryLookupOfflineBareSql/real_time"),
    ] + [
        (f"search_global {label}, 10,000 notes + 50,000 words", f"BM_SearchGlobal/{capture}/real_time",
         f"BM_SearchGlobalBareSql/{capture}/real_time")
        for label, capture in (("rare word", "rare_word"), ("absent word", "absent_word"),
                               ("common word", "common_word"), ("with an apostrophe", "apostrophe"))
    ]
    rows = []
    for figure, command, bare in pairs:
        ours, reference = b.time_us(command), b.time_us(bare)
        statements = (b.get(bare) or {}).get("statements")
        note = b.missing(command) if ours is None else b.missing(bare) if reference is None else (
            f"{statements:.0f} statements replayed" if statements else "")
        rows.append(Row("Storage", figure, ours, reference, "its SQL run by SQLite alone", "us",
                        "<= 1.5x", None if ours is None or reference is None else ours / reference <= 1.5,
                        note))
    return rows


def backup_rows(b: Benchmarks) -> list[Row]:
    reference = b.time_us("BM_BackupSqliteShell/real_time")
    rows = []
    for figure, name in (("backup_export, 50,000 words", "BM_BackupExport/real_time"),
                         ("backup_import replace, 50,000 words", "BM_BackupImportReplace/real_time"),
                         ("backup_database_copy, 50,000 words", "BM_BackupDatabaseCopy/real_time")):
        ours = b.time_us(name)
        note = b.missing(name) if ours is None else b.missing("BM_BackupSqliteShell/real_time") \
            if reference is None else ""
        rows.append(Row("Backup", figure, ours, reference, "sqlite3 shell .backup, same database", "us",
                        note=note))
    return rows


def conversion_rows(b: Benchmarks) -> list[Row]:
    md4c = b.rate("BM_md4c_md_html", "bytes_per_second", 1e-6)
    rows = []
    for figure, name in (("markdown_to_html, 1 MB note", "BM_markdown_to_html"),
                         ("html_to_markdown, 1 MB note", "BM_html_to_markdown")):
        ours = b.rate(name, "bytes_per_second", 1e-6)
        rows.append(Row("Conversion", figure, ours, md4c, "md4c md_html, same 1 MB Markdown", "MB/s",
                        ">= 1.0x", None if ours is None or md4c is None else ours >= md4c,
                        "" if ours is not None else b.missing(name)))
    return rows


def media_rows(b: Benchmarks) -> list[Row]:
    rows = []
    for figure, kind, key, unit, scale in (
            ("whole 200 MB file, one connection", "WholeFile", "bytes_per_second", "MB/s", 1e-6),
            ("4 KiB ranges, one connection each", "SmallRanges", "items_per_second", "req/s", 1.0)):
        ours = b.rate(f"BM_Media{kind}/tessavol/real_time", key, scale)
        reference = b.rate(f"BM_Media{kind}/nginx/real_time", key, scale)
        rows.append(Row("Media", figure, ours, reference, "nginx, same file", unit, ">= 0.8x",
                        None if ours is None or reference is None else ours >= 0.8 * reference,
                        "" if ours is not None else b.missing(f"BM_Media{kind}/tessavol/real_time")))
    return rows


def other_rows(b: Benchmarks) -> list[Row]:
    """Benchmarks with no reference of their own (adversarial inputs, 1 MB note saves)."""
    rows = []
    for name, run in b.medians.items():
        if name in b.used or name.startswith(("BM_md4c", "BM_Media")) or "BareSql" in name:
            continue
        figure = name.removeprefix("BM_").removesuffix("/real_time")
        rows.append(Row("Other", figure, b.time_us(name), None, "", "us"))
    for name, message in b.errors.items():
        if name not in b.used:
            rows.append(Row("Other", name.removeprefix("BM_"), None, None, "", "us", note=message))
    return rows


def startup_rows(startup: dict) -> list[Row]:
    ours, reference = startup.get("tessavol", {}), startup.get("minibrowser", {})
    note = ours.get("error") or reference.get("error") or startup.get("error") or ""
    paint = Row("Start-up", "launch to first content on screen", ours.get("first_paint_ms"),
                reference.get("first_paint_ms"), "MiniBrowser, same page from disk", "ms", "<= 1.2x",
                note=note)
    if paint.ours is not None and paint.reference is not None:
        paint.met = paint.ours <= 1.2 * paint.reference
        spread = [f"{low:.0f}-{high:.0f}" for low, high in
                  (ours["first_paint_range_ms"], reference["first_paint_range_ms"])]
        paint.note = f"median of {ours['runs']}; ranges {spread[0]} ms vs {spread[1]} ms"
    memory = Row("Start-up", "memory of the process tree, RSS sum", ours.get("rss_kb", 0) / 1024 or None,
                 reference.get("rss_kb", 0) / 1024 or None, "MiniBrowser, same page from disk", "MB",
                 note=note)
    if not note and "uss_kb" in ours:
        memory.note = f"private (USS) {ours['uss_kb'] / 1024:.0f} MB vs {reference['uss_kb'] / 1024:.0f} MB"
    return [paint, memory]


def ipc_rows(ipc: dict) -> list[Row]:
    if "error" in ipc:
        return [Row("IPC", "round trip", None, None, "", "ms", note=ipc["error"].strip().splitlines()[-1])]
    command, refused, memory = ipc["command"], ipc["refused"], ipc["memory"]
    reference = "refused name (bridge only)"
    rows = [
        Row("IPC", f"{command['name']} round trip, median", command["median_ms"], refused["median_ms"],
            reference, "ms", "< 1 ms", command["median_ms"] < 1.0),
        Row("IPC", f"{command['name']} round trip, 99th percentile", command["p99_ms"], refused["p99_ms"],
            reference, "ms"),
    ]
    first, last = memory["first"], memory["last"]
    growth = {process["name"]: process["uss_kb"] for process in last["processes"]}
    for process in first["processes"]:
        growth[process["name"]] = growth.get(process["name"], 0) - process["uss_kb"]
    rows.append(Row("IPC", f"tree private memory (USS) after {memory['calls_last']:,} calls",
                    last["uss_kb"] / 1024, first["uss_kb"] / 1024, f"after {memory['calls_first']:,} calls",
                    "MB", "no growth", None,
                    ", ".join(f"{name} {kb / 1024:+.1f}" for name, kb in growth.items())
                    + f"; RSS sum {(last['rss_kb'] - first['rss_kb']) / 1024:+.1f} MB"))
    return rows


def show(value: float | None, unit: str) -> str:
    if value is None:
        return "-"
    if unit == "us":
        return f"{value / 1000:.2f} ms" if value >= 1000 else f"{value:.1f} us"
    if unit == "ms":
        return f"{value:.2f} ms" if value < 10 else f"{value:.0f} ms"
    return f"{value:,.1f} {unit}" if value < 1000 else f"{value:,.0f} {unit}"


def main() -> None:
    benchmarks = Benchmarks(load(sys.argv[1]))
    rows = (startup_rows(load(sys.argv[2])) + ipc_rows(load(sys.argv[3])) + storage_rows(benchmarks)
            + backup_rows(benchmarks) + conversion_rows(benchmarks) + media_rows(benchmarks) + other_rows(benchmarks))
    header = ["Area", "Figure", "Tessavol", "Reference", "Against", "Ratio", "Target", "Met", "Note"]
    lines = []
    for row in rows:
        ratio = (f"{row.ours / row.reference:.2f}x"
                 if row.ours is not None and row.reference else "-")
        met = "" if row.met is None else ("yes" if row.met else "NO")
        lines.append([row.area, row.figure, show(row.ours, row.unit), show(row.reference, row.unit),
                      row.reference_name, ratio, row.target, met, row.note])
    widths = [max(len(line[i]) for line in [header] + lines) for i in range(len(header))]
    print("| " + " | ".join(h.ljust(w) for h, w in zip(header, widths)) + " |")
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for line in lines:
        print("| " + " | ".join(cell.ljust(w) for cell, w in zip(line, widths)) + " |")
    print("\nRatio = Tessavol / reference (times and memory: lower is better; MB/s and req/s: higher).")
    with open("/proc/loadavg") as loadavg:
        machine_load = " ".join(loadavg.read().split()[:3])
    print(f"Load average at the end of the run: {machine_load} on {os.cpu_count()} processors; "
          "other work on the machine moves every figure.")


if __name__ == "__main__":
    main()
