#!/usr/bin/env python3
"""Runs one benchmark program at its smallest sizes and fails on any row in error.

    tools/bench_once.py build-test/bench/bench_RedrawBench

Every benchmark family (the name before the first "/") runs its first listed size only,
for one short round, twice in the same process (as --benchmark_repetitions runs it, so
that a row that cannot run a second time fails here); a row that reports an error, a
program that ends badly or one that lists nothing fails the run. So a benchmark that
stopped measuring is noticed by the test run, not when someone next reads its figures.
"""
import json
import re
import subprocess
import sys


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: bench_once.py <benchmark program>')
    program = sys.argv[1]
    listed = subprocess.run([program, '--benchmark_list_tests=true'], capture_output=True, text=True)
    if listed.returncode != 0:
        sys.stderr.write(listed.stderr)
        sys.exit(f'{program}: listing the benchmarks failed with code {listed.returncode}')
    first = {}
    for name in listed.stdout.splitlines():
        name = name.strip()
        if not name:
            continue
        first.setdefault(name.split('/')[0], name)
    if not first:
        sys.exit(f'{program}: no benchmarks listed')
    pattern = '^(' + '|'.join(re.escape(name) for name in first.values()) + ')$'
    run = subprocess.run([program, '--benchmark_filter=' + pattern, '--benchmark_min_time=0.001',
                          '--benchmark_repetitions=2', '--benchmark_format=json'], capture_output=True, text=True)
    sys.stderr.write(run.stderr)
    if run.returncode != 0:
        sys.exit(f'{program}: ended with code {run.returncode}')
    try:
        rows = json.loads(run.stdout).get('benchmarks', [])
    except json.JSONDecodeError as error:
        sys.exit(f'{program}: unreadable report ({error})')
    failed = [row for row in rows if row.get('error_occurred')]
    for row in rows:
        state = 'ERROR ' + row.get('error_message', '') if row.get('error_occurred') else 'ok'
        print(f"{row.get('name')}: {state}")
    ran = {row.get('run_name', row.get('name')) for row in rows}
    missing = [name for name in first.values() if name not in ran]
    if missing:
        sys.exit(f'{program}: these did not run: {", ".join(missing)}')
    if failed:
        sys.exit(f'{program}: {len(failed)} of {len(rows)} rows reported an error')


if __name__ == '__main__':
    main()
