#!/usr/bin/env python3
"""Checks that every command code a user may need has a way in (run by `make test` as the
ctest case MenuCodeCheck).

  check_menu_codes.py ROOT

The codes checked:
  - every code of the command-icon table (src/core/CommandIcons.cpp);
  - every case label of the command switches (`switch (code)`, `switch (CommandCode)`) of
    the dispatchers and workspace loops listed in COMMAND_TABLES, and every code of the
    import and export table.
Each must stand on a line of the German menu file (data/menus/de.txt) or be named in the
list of docs/menu-codes.md ("- <code> ..." or "- <code>, <code> ..."), which says how a user reaches it otherwise.
A reference to menu block n (9900 + n) counts only where a line carries it: some of these
codes are commands of a workspace, not references.

Also fails when the German and the English menu file (data/menus/en.txt) do not carry the
same codes in the same order in each block, or do not have the same blocks.
Fails (exit 1) with the list of codes missing and the blocks that differ.
"""
import os
import re
import sys

# The dispatchers and workspace loops whose command switches name codes. A file that moves
# must be moved here too: a missing file fails the check.
COMMAND_TABLES = [
    'src/shell/Dispatcher.cpp',
    'src/editing/EditCommands.cpp',
    'src/shell/ContourClearingWorkspace.cpp',
    'src/shell/FontEditor.cpp',
    'src/shell/ReliefNavigator.cpp',
    'src/reliefmill/ReliefWorkspace.cpp',
    'src/projection/ProjectionWorkspace.cpp',
    'src/image/PhotoWorkspace.cpp',
    'src/image/ImageWorkspace.cpp',
    'src/signs/TextWorkspace.cpp',
    'src/signs/TextLineEditor.cpp',
    'src/signs/TextLineTools.cpp',
    'src/signs/ScaleWorkspace.cpp',
    'src/machine/MachineControlWindow.cpp',
]
IMPORT_EXPORT_TABLE = 'src/exchange/ImportExportDispatcher.cpp'

SWITCH = re.compile(r'switch\s*\(\s*(code|CommandCode)\s*\)\s*\{')
CASE = re.compile(r'\bcase\s+(\d+)\s*:')
TABLE_ROW = re.compile(r'^\s*\{(\d{4}),', re.M)
ICON = re.compile(r'\{\s*(-?\d+)\s*,\s*"')
DOC_LINE = re.compile(r'^- ((?:\d+(?:, | and |\b))+)', re.M)


def read(root, path):
    with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
        return f.read()


def switch_codes(text):
    """Case labels of the command switches of one source file (nested switches included)."""
    codes = set()
    for m in SWITCH.finditer(text):
        depth, i = 1, m.end()
        while i < len(text) and depth:
            depth += {'{': 1, '}': -1}.get(text[i], 0)
            i += 1
        codes.update(int(c) for c in CASE.findall(text[m.end():i]))
    return codes


def menu_blocks(text):
    """Block number -> the codes of its lines, in order (separators and headings give 0)."""
    blocks, cur = {}, None
    for line in text.splitlines():
        m = re.match(r'\[(\d+)\]', line)
        if m:
            cur = int(m.group(1))
            blocks[cur] = []
            continue
        parts = [p.strip() for p in line.split('|')]
        if cur is not None and len(parts) >= 3 and re.fullmatch(r'-?\d+', parts[2]):
            blocks[cur].append(abs(int(parts[2])))
    return blocks


def main(root):
    problems = []
    wanted = {}
    for code in ICON.findall(read(root, 'src/core/CommandIcons.cpp')):
        if int(code):
            wanted.setdefault(abs(int(code)), 'command-icon table')
    for path in COMMAND_TABLES:
        if not os.path.exists(os.path.join(root, path)):
            problems.append(f'{path}: listed as a command table but missing')
            continue
        for code in switch_codes(read(root, path)):
            wanted.setdefault(code, path)
    for code in TABLE_ROW.findall(read(root, IMPORT_EXPORT_TABLE)):
        wanted.setdefault(int(code), IMPORT_EXPORT_TABLE)

    de = menu_blocks(read(root, 'data/menus/de.txt'))
    en = menu_blocks(read(root, 'data/menus/en.txt'))
    offered = {c for codes in de.values() for c in codes if c}
    documented = set(int(c) for codes in DOC_LINE.findall(read(root, 'docs/menu-codes.md'))
                     for c in re.findall(r'\d+', codes))

    missing = sorted(c for c in wanted if c not in offered and c not in documented)
    if missing:
        problems.append('codes with no menu line in data/menus/de.txt and no line in docs/menu-codes.md:')
        problems.extend(f'  {c} (named by {wanted[c]})' for c in missing)
    for block in sorted(set(de) | set(en)):
        if de.get(block) != en.get(block):
            problems.append(f'menu block {block}: de.txt codes {de.get(block)} but en.txt codes {en.get(block)}')

    for p in problems:
        print(p)
    if missing:
        print(f'{len(missing)} codes missing: ' + ' '.join(map(str, missing)))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else '.'))
