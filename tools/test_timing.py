#!/usr/bin/env python3
"""Where the test run's time went: ctest's time per test executable and the slowest entries.

Reads the log ctest leaves after a run (build-test/Testing/Temporary/LastTest.log):

    tools/test_timing.py [build-test/Testing/Temporary/LastTest.log] [--top 20]

Prints one row per executable (entries, seconds, share of the whole) and the slowest
entries with their executable. The seconds are ctest's own per-entry times added up: with
entries running side by side they sum to more than the run's wall time.
"""
import argparse
import collections
import os
import re
import sys

ENTRY = re.compile(r'^\d+/\d+ Testing: (.+)$')
COMMAND = re.compile(r'^Command: "([^"]+)"')
TIME = re.compile(r'^Test time =\s*([0-9.]+) sec')
CASE = re.compile(r'^\[       OK \] (\S+) \((\d+) ms\)')


def read_entries(path):
    """(name, executable, seconds) for every entry of the log, in the order they ran."""
    entries = []
    name = command = None
    with open(path, encoding='utf-8', errors='replace') as log:
        for line in log:
            line = line.rstrip('\n')
            m = ENTRY.match(line)
            if m:
                name, command = m.group(1), None
                continue
            m = COMMAND.match(line)
            if m and name is not None and command is None:
                command = os.path.basename(m.group(1))
                continue
            m = TIME.match(line)
            if m and name is not None:
                entries.append((name, command or '?', float(m.group(1))))
                name = command = None
    return entries


def read_cases(path):
    """(case, seconds) for every GoogleTest case that passed, as its own output reports it."""
    cases = []
    with open(path, encoding='utf-8', errors='replace') as log:
        for line in log:
            m = CASE.match(line)
            if m:
                cases.append((m.group(1), int(m.group(2)) / 1000.0))
    return cases


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('log', nargs='?', default='build-test/Testing/Temporary/LastTest.log')
    parser.add_argument('--top', type=int, default=20)
    args = parser.parse_args()
    if not os.path.exists(args.log):
        sys.exit(f'{args.log}: no ctest log (run make test first)')
    entries = read_entries(args.log)
    if not entries:
        sys.exit(f'{args.log}: no finished entries')
    total = sum(seconds for _, _, seconds in entries)
    per = collections.defaultdict(lambda: [0, 0.0])
    for _, executable, seconds in entries:
        per[executable][0] += 1
        per[executable][1] += seconds
    print(f'{"executable":<24} {"entries":>7} {"seconds":>9} {"share":>6}')
    for executable, (count, seconds) in sorted(per.items(), key=lambda kv: -kv[1][1]):
        print(f'{executable:<24} {count:>7} {seconds:>9.1f} {100 * seconds / total:>5.1f}%')
    print(f'{"all":<24} {len(entries):>7} {total:>9.1f}')
    slowest = sorted(entries, key=lambda e: -e[2])[:args.top]
    top = sum(seconds for _, _, seconds in slowest)
    print(f'\nthe {len(slowest)} slowest entries: {top:.1f} s, {100 * top / total:.1f}% of the test time')
    for name, executable, seconds in slowest:
        print(f'{seconds:>8.1f}  {executable:<16} {name[:100]}')
    cases = sorted(read_cases(args.log), key=lambda c: -c[1])[:args.top]
    if cases:
        print(f'\nthe {len(cases)} slowest cases inside the entries')
        for name, seconds in cases:
            print(f'{seconds:>8.1f}  {name[:110]}')


if __name__ == '__main__':
    main()
