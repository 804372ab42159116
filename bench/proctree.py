#!/usr/bin/env python3
"""Memory of a process and all its descendants (a window program and its WebKit processes).

    bench/proctree.py PID [NAME]   prints {"rss_kb", "pss_kb", "uss_kb", "processes": [...]}

With NAME, the tree is that of PID's first descendant of that command name instead.

RSS sums count the WebKit libraries once per process of the tree. PSS shares each page among all
processes mapping it, on the whole machine: other WebKit programs running at the same time move
it, so it is reported but not compared. USS (private pages only) is what a leak grows.
"""
import json
import os
import sys


def descendants(root: int) -> list[int]:
    children: dict[int, list[int]] = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                # The command name may hold spaces and parentheses: the parent follows the last ')'.
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(parent, []).append(int(entry))
    tree, pending = [], [root]
    while pending:
        pid = pending.pop()
        tree.append(pid)
        pending.extend(children.get(pid, []))
    return tree


def rollup(pid: int) -> dict[str, int]:
    figures = {}
    try:
        with open(f"/proc/{pid}/smaps_rollup") as smaps:
            for line in smaps:
                key, _, rest = line.partition(":")
                if key in ("Rss", "Pss", "Private_Clean", "Private_Dirty"):
                    figures[key] = int(rest.split()[0])
        with open(f"/proc/{pid}/comm") as comm:
            figures["name"] = comm.read().strip()
    except OSError:
        return {}
    return figures


def uss(figures: dict) -> int:
    return figures.get("Private_Clean", 0) + figures.get("Private_Dirty", 0)


def tree_memory(root: int) -> dict:
    processes = [figures | {"pid": pid} for pid in descendants(root) if (figures := rollup(pid))]
    return {
        "pss_kb": sum(p.get("Pss", 0) for p in processes),
        "rss_kb": sum(p.get("Rss", 0) for p in processes),
        "uss_kb": sum(uss(p) for p in processes),
        "processes": [{"name": p["name"], "rss_kb": p.get("Rss", 0), "uss_kb": uss(p)} for p in processes],
    }


def named_descendant(root: int, name: str) -> int | None:
    for pid in descendants(root):
        if rollup(pid).get("name") == name[:15]:  # the kernel keeps 15 characters of a name
            return pid
    return None


if __name__ == "__main__":
    root = int(sys.argv[1])
    if len(sys.argv) > 2:
        root = named_descendant(root, sys.argv[2])
        if root is None:
            sys.exit(f"no process {sys.argv[2]} under {sys.argv[1]}")
    print(json.dumps(tree_memory(root)))
