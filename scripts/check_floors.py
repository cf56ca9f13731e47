#!/usr/bin/env python3
"""Checks the floors of src/: every #include "folder/..." of a file in src/<folder>/ must name its own
folder or a folder on a floor below it (src/Floors.txt, lowest first), every folder's CMake library
may link only libraries below it, and no folders may include each other in a circle.

Usage: check_floors.py [SOURCE_ROOT]. Prints one line per broken rule (file:line: what and which
rule) and exits with 1 when there is one."""

import os
import re
import sys

root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
src = os.path.join(root, "src")
floors_file = os.path.join(src, "Floors.txt")

floor_of = {}
floors = []
with open(floors_file) as lines:
    for line in lines:
        line = line.split("#", 1)[0].split()
        if not line:
            continue
        for folder in line:
            floor_of[folder] = len(floors) + 1  # counted from 1, the ground floor
        floors.append(line)

problems = []
for folder in sorted(os.listdir(src)):
    if os.path.isdir(os.path.join(src, folder)) and folder not in floor_of:
        problems.append(f"src/{folder}/: a folder on no floor (rule: every folder of src/ is listed in src/Floors.txt)")

include = re.compile(r'^\s*#\s*include\s*"([^"/]+)/[^"]*"')
edges = {}  # (from folder, to folder) -> first "file:line" that includes
for folder in sorted(floor_of):
    directory = os.path.join(src, folder)
    if not os.path.isdir(directory):
        continue
    for name in sorted(os.listdir(directory)):
        if not name.endswith((".h", ".cpp")):
            continue
        path = f"src/{folder}/{name}"
        with open(os.path.join(directory, name), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                match = include.match(line)
                if not match or match.group(1) == folder:
                    continue
                target = match.group(1)
                where = f"{path}:{number}"
                if target not in floor_of:
                    if os.path.isdir(os.path.join(src, target)):
                        problems.append(f"{where}: includes {line.strip()[9:]} of src/{target}/, a folder on no floor")
                    continue
                edges.setdefault((folder, target), where)
                if floor_of[target] > floor_of[folder]:
                    problems.append(f"{where}: includes {line.strip()[9:]}: {target} (floor {floor_of[target]}) lies "
                                    f"above {folder} (floor {floor_of[folder]}); a folder uses only the floors below it")
                elif floor_of[target] == floor_of[folder]:
                    problems.append(f"{where}: includes {line.strip()[9:]}: {target} and {folder} are neighbours "
                                    f"on floor {floor_of[folder]}; neighbours do not use each other")

# The libraries: src/<folder>/CMakeLists.txt names the floors it links with morvax_floor(... BELOW ...).
below = re.compile(r"morvax_floor\(\s*(\w+)((?:\s+[\w-]+)*)\s*\)", re.S)
for folder in sorted(floor_of):
    cmake = os.path.join(src, folder, "CMakeLists.txt")
    if not os.path.exists(cmake):
        continue
    with open(cmake) as text:
        content = text.read()
    for match in below.finditer(content):
        words = match.group(2).split()
        if "BELOW" not in words:
            continue
        for target in words[words.index("BELOW") + 1:]:
            if target.isupper():
                break
            number = content[:match.start()].count("\n") + 1
            if target not in floor_of:
                problems.append(f"src/{folder}/CMakeLists.txt:{number}: links {target}, a folder on no floor")
            elif floor_of[target] >= floor_of[folder]:
                problems.append(f"src/{folder}/CMakeLists.txt:{number}: links {target}, which is not below "
                                f"{folder}; a library links only the floors below it")

# Circles between folders (any circle also breaks a rule above; this names the whole round).
graph = {}
for (a, b) in edges:
    graph.setdefault(a, []).append(b)
state = {}
stack = []
circles = []


def visit(node):
    state[node] = 1
    stack.append(node)
    for nxt in sorted(graph.get(node, [])):
        if state.get(nxt) == 1:
            circles.append(stack[stack.index(nxt):] + [nxt])
        elif nxt not in state:
            visit(nxt)
    stack.pop()
    state[node] = 2


for node in sorted(graph):
    if node not in state:
        visit(node)
for circle in circles:
    steps = ", ".join(f"{a} -> {b} ({edges[(a, b)]})" for a, b in zip(circle, circle[1:]))
    problems.append(f"circle between folders: {steps}")

for problem in problems:
    print(problem)
if problems:
    print(f"{len(problems)} problem(s) with the floors of src/ (see src/Floors.txt)")
    sys.exit(1)
print(f"floors of src/ kept: {len(floors)} floors, {len(edges)} uses between folders, no circle")
