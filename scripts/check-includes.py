#!/usr/bin/env python3
"""Fails when a project header is included by any other spelling than its path from the repository root, when a
header in an `internal/` folder is included from outside the module that owns that folder, or when talvodesk
includes one of talvodata's implementation headers outside the program's composition root.
Usage: scripts/check-includes.py   (checks every tracked .h and .cpp)"""
import os
import re
import subprocess
import sys

os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
files = subprocess.run(['git', 'ls-files', '*.h', '*.cpp'], capture_output=True, text=True, check=True).stdout.split()
tracked = set(files)
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# talvodesk reaches the document model through interfaces/ and the headers talvodata keeps for its users; the
# classes behind them only where the program is put together, and in tests and the core's test support.
TALVODATA_PUBLIC = {'talvodata/PracticeFileName.h'}
COMPOSITION_ROOT = 'talvodesk/app/Program.cpp'


def reachesTalvodataImplementation(path, target):
    if not path.startswith('talvodesk/') or not target.startswith('talvodata/') or target in TALVODATA_PUBLIC:
        return False
    return path != COMPOSITION_ROOT and '/tests/' not in path and not path.startswith('talvodesk/core/testing/')


faults = []
for path in files:
    with open(path, encoding='utf-8') as source:
        text = source.read()
    for match in include.finditer(text):
        target = match.group(1)
        line = text.count('\n', 0, match.start()) + 1
        if target not in tracked:
            faults.append(f'{path}:{line}: "{target}" is not a path from the repository root')
            continue
        if '/internal/' in target:
            owner = target.split('/internal/')[0] + '/'
            if not path.startswith(owner):
                faults.append(f'{path}:{line}: "{target}" belongs inside {owner}')
        if reachesTalvodataImplementation(path, target):
            faults.append(f'{path}:{line}: "{target}" is talvodata\'s implementation, included only by {COMPOSITION_ROOT}')
for fault in faults:
    print(fault, file=sys.stderr)
if faults:
    print(f'check-includes: {len(faults)} includes to mend', file=sys.stderr)
    sys.exit(1)
print(f'check-includes: {len(files)} files include by root paths')
