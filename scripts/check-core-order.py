#!/usr/bin/env python3
"""Fails when an include between talvodesk/core's folders breaks the folder order of the architecture's layout: a
folder uses only the folders above it, folders on one line do not include each other, no core folder includes
talvodesk/views or talvodesk/app, and only tests use the shared test support in testing/. A test (a folder's tests/)
is a leaf nothing includes, so it may use any core folder; the windows stay out of it too.
Usage: scripts/check-core-order.py   (checks every tracked .h and .cpp under talvodesk/core)"""
import os
import re
import subprocess
import sys

CORE = 'talvodesk/core/'
# The layout's lines, top first; a subfolder belongs to the folder it lies in (analysis/chart is analysis).
LINES = [
    ['options'],
    ['events'],
    ['program'],
    ['livedata', 'sound'],
    ['document'],
    ['practice', 'range'],
    ['calibration'],
    ['frame'],
    ['analysis'],
    ['trace', 'report'],
    ['testing'],
]
RANK = {folder: rank for rank, line in enumerate(LINES) for folder in line}
OUTSIDE = ('talvodesk/views/', 'talvodesk/app/')
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path):
    """The core folder a tracked path lies in, or None outside the core."""
    if not path.startswith(CORE):
        return None
    parts = path[len(CORE):].split('/')
    return parts[0] if len(parts) > 1 else None


def fault(path, target):
    """Why `path` may not include `target`, or None when it may."""
    if target.startswith(OUTSIDE):
        return 'the core never includes the windows'
    source, used = folder_of(path), folder_of(target)
    if used is None or used == source:
        return None
    if source not in RANK or used not in RANK:
        return f'{source if source not in RANK else used}/ has no place in the folder order'
    if '/tests/' in path or source == 'testing':
        return None
    if used == 'testing':
        return 'only tests use testing/'
    if RANK[used] == RANK[source]:
        return f'{source}/ and {used}/ share a line and do not include each other'
    if RANK[used] > RANK[source]:
        return f'{used}/ lies below {source}/'
    return None


def main():
    os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
    files = subprocess.run(['git', 'ls-files', '--', CORE + '*.h', CORE + '*.cpp'], capture_output=True, text=True,
                           check=True).stdout.split()
    faults = []
    for path in files:
        with open(path, encoding='utf-8') as source:
            text = source.read()
        for match in include.finditer(text):
            why = fault(path, match.group(1))
            if why:
                line = text.count('\n', 0, match.start()) + 1
                faults.append(f'{path}:{line}: "{match.group(1)}": {why}')
    for line in faults:
        print(line, file=sys.stderr)
    if faults:
        print(f'check-core-order: {len(faults)} includes break the core\'s folder order', file=sys.stderr)
        sys.exit(1)
    print(f'check-core-order: {len(files)} files keep the core\'s folder order')


if __name__ == '__main__':
    main()
