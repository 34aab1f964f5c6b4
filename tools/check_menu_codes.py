#!/usr/bin/env python3
"""Checks that every command code a user may need has a way in (run by `make test` as the
ctest case MenuCodeCheck).

  check_menu_codes.py ROOT

The codes checked:
  - every code of the command-icon table (src/core/CommandIcons.cpp);
  - every code of a row of the loops' command tables (LOOP_TABLES, see docs/commands.md;
    a framed surface kind's table ends with the frame's shared rows, SURFACE_KIND_TAIL)
    whose range is a few codes, not a code range handed to a sub-dispatcher;
  - every case label of the command switches (`switch (code)`, `switch (CommandCode)`) of
    the dispatchers and workspace loops listed in COMMAND_SWITCHES, and every code of the
    import and export table.
Each must stand on a line of the German menu file (data/menus/de.txt) or be named in the
list of docs/menu-codes.md ("- <code> ..." or "- <code>, <code> ..."), which says how a user reaches it otherwise.
A reference to menu block n (9900 + n) counts only where a line carries it: some of these
codes are commands of a workspace, not references.

And the other way: every line a block of the menu file offers in a loop that has a command
table (the blocks that loop shows, found from the menu file as a user reaches them) must
have a row in that loop's table, or be a way back (9900), an end (9998, 9999) or a link to
a block (9901 ... 9950) the loop shows; a line whose row hands it to a sub-dispatcher with
a table of its own (SUB_DISPATCHERS: the edit dispatcher, the text workspace's entry)
needs a row there too; a link of a loop whose links are rows of its table
(LINKS_ARE_ROWS) needs a row.

Also fails when the German and the English menu file (data/menus/en.txt) do not carry the
same codes in the same order in each block, or do not have the same blocks.
Fails (exit 1) with the list of codes missing and the blocks that differ.
"""
import os
import re
import sys

# The loops that dispatch by a command table (core/CommandTable.h): the file and the name of
# the table. Rows are written one a line:
#     {code, last, Routine, "Routine", flags},
# and the name is the routine's own unless the row is marked kRowEntered, whose routine is
# the hook cell written after the flags, named after the routine the row names:
#     {code, last, RunEnteredReliefCommand, "Routine", kRowEntered, &RoutineHook},
LOOP_TABLES = {
    'main': ('src/shell/Dispatcher.cpp', 'kMainCommands'),
    'relief': ('src/reliefmill/ReliefWorkspace.cpp', 'kReliefWorkspaceCommands'),
    'navigator': ('src/shell/ReliefNavigator.cpp', 'kReliefNavigatorCommands'),
    'projection': ('src/projection/ProjectionWorkspace.cpp', 'kProjectionCommands'),
    'edit': ('src/editing/EditCommands.cpp', 'kEditCommands'),
    'font': ('src/shell/FontEditor.cpp', 'kFontEditorCommands'),
    'clearing': ('src/shell/ContourClearingWorkspace.cpp', 'kContourClearingCommands'),
    'photo': ('src/image/PhotoWorkspace.cpp', 'kPhotoCommands'),
    'image': ('src/image/ImageWorkspace.cpp', 'kImageCommands'),
    'machine': ('src/machine/MachineControlWindow.cpp', 'kMachineWindowCommands'),
    'spline': ('src/drawing/SplineEditor.cpp', 'kSplineEditorCommands'),
    'textline': ('src/signs/TextLineEditor.cpp', 'kTextLineEditorCommands'),
    'text': ('src/signs/TextWorkspace.cpp', 'kTextWorkspaceCommands'),
    'tools': ('src/signs/TextLineTools.cpp', 'kTextLineToolsCommands'),
    'scale': ('src/signs/ScaleWorkspace.cpp', 'kScaleWorkspaceCommands'),
    'scalelabel': ('src/signs/ScaleLabelEditor.cpp', 'kScaleLabelCommands'),
    # The surface kinds of the projection workspace, each entered by its line 9932 ... 9943
    # on its own block (see LINE_ENTERS).
    'multiplane': ('src/projection/MultiPlaneProjection.cpp', 'kMultiPlaneCommands'),
    'plane': ('src/projection/PlaneProjection.cpp', 'kPlaneCommands'),
    'cylinder': ('src/projection/CylinderProjection.cpp', 'kCylinderCommands'),
    'saddle': ('src/projection/SaddleProjection.cpp', 'kSaddleCommands'),
    'ellipse': ('src/projection/EllipseProjection.cpp', 'kEllipseCommands'),
    'cone': ('src/projection/ConeProjection.cpp', 'kConeCommands'),
    'polyline': ('src/projection/PolylineProjection.cpp', 'kPolylineCommands'),
    'polyradius': ('src/projection/PolyRadiusProjection.cpp', 'kPolyRadiusCommands'),
    'crossed': ('src/projection/PolylineProjection.cpp', 'kCrossedPolylineCommands'),
    'supportpoint': ('src/projection/SupportPointProjection.cpp', 'kSupportPointCommands'),
    'polyring': ('src/projection/PolyRingProjection.cpp', 'kPolyRingCommands'),
    'reliefkind': ('src/projection/ReliefProjection.cpp', 'kReliefProjectionCommands'),
}
# The kinds of the shared surface-kind frame (src/projection/SurfaceKindLoop.h) hold only
# their own rows; the frame looks a code up in the kind's table and then in its one table of
# the rows every framed kind answers alike, so those rows count as the last rows of each.
SURFACE_KIND_TAIL = ('src/projection/SurfaceKindLoop.cpp', 'kSurfaceKindTailCommands')
FRAMED_KINDS = ('polyline', 'crossed', 'supportpoint', 'polyring')
# The surface kinds by the projection workspace's line that enters each (on block code - 9900).
SURFACE_KINDS = {9932: 'multiplane', 9933: 'plane', 9934: 'cylinder', 9935: 'saddle', 9936: 'ellipse',
                 9937: 'cone', 9938: 'polyline', 9939: 'polyradius', 9940: 'crossed', 9941: 'supportpoint',
                 9942: 'polyring', 9943: 'reliefkind'}
# Routines of a loop's rows that hand the code on to the table of a sub-dispatcher: a line
# whose row runs one must have a row in that table too.
SUB_DISPATCHERS = {
    ('main', 'RunEditCommand'): 'edit',
    ('main', 'EditOrTakeContour'): 'edit',
    ('main', 'TextWorkspaceCommand'): 'text',
}
ROW = re.compile(r'^\s*\{(\w+), (\w+), (\w+), "(\w+)", ([\w| ]+?)(?:, &(\w+))?\},\s*$')
# Named constants the rows use for codes.
ROW_CONSTANTS = {'kMenuBackCommand': 9900}
# Rows of more codes than this hand a code range to a sub-dispatcher: their codes are not
# each wanted on a menu line.
SMALL_RANGE = 10

# The lines that enter a loop with a table from the main loop, and the menu bars of the
# loops (the navigator takes no Alt keys of a bar); the lines that enter a loop without a
# table (its blocks are not checked here).
ENTERS_LOOP = {9944: 'relief', 9945: 'relief', 9948: 'relief', 9915: 'navigator', 9911: 'font',
               9929: 'clearing', 9923: 'photo', 9917: 'image', 9920: 'textline'}
MENU_BARS = {'main': 0, 'relief': 44}
ENTERS_OTHER_LOOP = set()
# Lines whose row enters a loop (or shows a block) that is not the block 9900 + n their code
# names: (loop, code) -> (loop, block shown). The main menu's 9912 runs the scale workspace
# on its ruler block, whose 9913 and 9912 show the dial and the ruler blocks and whose 9914
# runs the label editor; the text-line editor's 9921 runs the text-line tools.
LINE_ENTERS = {('main', 9912): ('scale', 51), ('scale', 9912): ('scale', 51), ('scale', 9913): ('scale', 52),
               ('scale', 9914): ('scalelabel', 53), ('textline', 9921): ('tools', 21),
               ('tools', 9921): ('tools', 21), ('tools', 9922): ('tools', 22)}
LINE_ENTERS.update({('projection', code): (kind, code - 9900) for code, kind in SURFACE_KINDS.items()})
# The blocks of loops that a command (not a menu line) enters: the projection workspace
# opened by the stamp navigator's step with block 31, the machine window opened by the
# command 3200 with block 27, the curve editor opened on a contour with block 24; and the
# navigator's line that runs the projection workspace in its relief-projection mode, on a
# block of its own (kProjectionReliefBlock, src/projection/ProjectionWorkspace.h).
ENTERED_BLOCKS = {'projection': {31}, 'machine': {27}, 'spline': {24}}
RELIEF_PROJECTION_BLOCK = ('src/projection/ProjectionWorkspace.h',
                           re.compile(r'inline constexpr int16_t kProjectionReliefBlock = (\d+);'))
NAVIGATOR_ENTERS = {}  # 9931: ('projection', the block read from RELIEF_PROJECTION_BLOCK)
# Loops whose links are commands of their table (a surface kind of the projection
# workspace is a loop of its own): the blocks they lead to are not the loop's unless
# LINE_ENTERS says so, and each of their links needs a row.
LINKS_ARE_ROWS = {'navigator', 'projection', 'textline', 'scale', 'tools'}
# Codes 9900 + n that lead to no block: back, quick import, output steps, end, quit.
LEADS_NOWHERE = {9900, 9925, 9926, 9927, 9998, 9999}

# The dispatchers and workspace loops whose command switches name codes. A file that moves
# must be moved here too: a missing file fails the check.
COMMAND_SWITCHES = [
    'src/shell/ReliefNavigator.cpp',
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


def table_rows(text, name, where):
    """The rows of the command table `name` in a source file: (first, last, routine, name,
    flags, hook cell or None) each, in their order. Raises ValueError where the table or a row is not in the
    layout the check reads."""
    start = re.search(r'constexpr CommandRow ' + name + r'\[\] = \{\n', text)
    if not start:
        raise ValueError(f'{where}: no table "constexpr CommandRow {name}[] = {{"')
    rows = []
    for line in text[start.end():].splitlines():
        if line.strip() == '};':
            return rows
        m = ROW.match(line)
        if not m:
            raise ValueError(f'{where}: a row of {name} not in the layout the check reads: {line.strip()}')
        first, last = (int(ROW_CONSTANTS.get(v, v)) for v in (m.group(1), m.group(2)))
        rows.append((first, last, m.group(3), m.group(4), m.group(5), m.group(6)))
    raise ValueError(f'{where}: the table {name} has no end')


def row_problems(rows, where):
    """Rows whose name is not their routine's, or whose range is empty."""
    problems = []
    for first, last, routine, name, flags, hook in rows:
        if last < first:
            problems.append(f'{where}: the row {first} ... {last} holds no code')
        if 'kRowEntered' not in flags and routine != name:
            problems.append(f'{where}: the row of {first} runs {routine} but names "{name}"')
        if 'kRowEntered' in flags and hook != name + 'Hook':
            problems.append(f'{where}: the row of {first} names "{name}" but runs the cell {hook}')
        if 'kRowEntered' not in flags and hook:
            problems.append(f'{where}: the row of {first} runs the cell {hook} without kRowEntered')
    return problems


def in_table(rows, code):
    return any(first <= code <= last for first, last, *_ in rows)


def row_of(rows, code):
    """The first row that holds the code, as the loop's dispatch finds it; None when none does."""
    return next((row for row in rows if row[0] <= code <= row[1]), None)


def menu_lines(text):
    """Block number -> (hot key, code) of its lines that carry a code."""
    blocks, cur = {}, None
    for line in text.splitlines():
        m = re.match(r'\[(\d+)\]', line)
        if m:
            cur = int(m.group(1))
            blocks[cur] = []
            continue
        parts = [p.strip() for p in line.split('|')]
        if cur is not None and len(parts) >= 3 and re.fullmatch(r'-?\d+', parts[2]) and int(parts[2]):
            blocks[cur].append((parts[1], abs(int(parts[2]))))
    return blocks


def loop_blocks(lines):
    """Loop name -> the blocks it shows: the main loop its menu bar (block 0) and from
    block 2, the relief workspace its menu bar and the blocks its entry lines show; each
    through the links of the blocks shown and the Alt keys of its bar (which always show
    their block)."""
    bars = MENU_BARS
    shown = {loop: set() for loop in LOOP_TABLES}
    for loop, bar in bars.items():
        if bar in lines:
            shown[loop].add(bar)
    todo = [('main', 2)] + [(loop, block) for loop, blocks in ENTERED_BLOCKS.items() for block in blocks]
    for loop, bar in bars.items():
        todo.extend((loop, code - 9900) for key, code in lines.get(bar, [])
                    if key and code >= 9901 and code not in LEADS_NOWHERE)
    while todo:
        loop, block = todo.pop()
        if block not in lines or block in shown[loop]:
            continue
        shown[loop].add(block)
        for _, code in lines[block]:
            if code < 9901 or code in LEADS_NOWHERE:
                continue
            if (loop, code) in LINE_ENTERS:
                todo.append(LINE_ENTERS[(loop, code)])
            elif loop == 'main' and code in ENTERS_LOOP:
                todo.append((ENTERS_LOOP[code], code - 9900))
            elif loop == 'navigator' and code in NAVIGATOR_ENTERS:
                todo.append(NAVIGATOR_ENTERS[code])
            elif (loop == 'main' and code in ENTERS_OTHER_LOOP) or loop in LINKS_ARE_ROWS:
                continue  # another loop
            else:
                todo.append((loop, code - 9900))
    return shown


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


def read_table(root, path, name, problems):
    """The rows of the command table `name` in the file, None (with the problem noted) when
    the file or the table cannot be read."""
    if not os.path.exists(os.path.join(root, path)):
        problems.append(f'{path}: listed as a command table but missing')
        return None
    try:
        rows = table_rows(read(root, path), name, path)
    except ValueError as e:
        problems.append(str(e))
        return None
    problems.extend(row_problems(rows, path))
    return rows


def loop_tables(root, problems):
    """Loop name -> the rows its dispatch looks a code up in, in that order: its table, and
    for a framed surface kind the frame's shared rows after it."""
    tail_path, tail_name = SURFACE_KIND_TAIL
    tail = read_table(root, tail_path, tail_name, problems)
    tables = {}
    for loop, (path, name) in LOOP_TABLES.items():
        rows = read_table(root, path, name, problems)
        if rows is not None:
            tables[loop] = rows + (tail or []) if loop in FRAMED_KINDS else rows
    return tables


def main(root):
    problems = []
    wanted = {}
    for code in ICON.findall(read(root, 'src/core/CommandIcons.cpp')):
        if int(code):
            wanted.setdefault(abs(int(code)), 'command-icon table')
    tables = loop_tables(root, problems)
    for loop, (path, name) in LOOP_TABLES.items():
        if loop not in tables:
            continue
        for first, last, *_ in tables[loop]:
            if last - first < SMALL_RANGE:
                for code in range(first, last + 1):
                    wanted.setdefault(code, path)
    for path in COMMAND_SWITCHES:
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

    path, pattern = RELIEF_PROJECTION_BLOCK
    found = pattern.search(read(root, path))
    if found:
        NAVIGATOR_ENTERS[9931] = ('projection', int(found.group(1)))
    else:
        problems.append(f'{path}: no "kProjectionReliefBlock = <block>;", the relief-projection mode\'s block')
    lines = menu_lines(read(root, 'data/menus/de.txt'))
    for loop, blocks in sorted(loop_blocks(lines).items()):
        if loop not in tables:
            continue
        for block in sorted(blocks):
            for _, code in lines[block]:
                if code in (9900, 9998, 9999) or (9901 <= code <= 9950 and code - 9900 in blocks
                                                  and loop not in LINKS_ARE_ROWS):
                    continue  # a way back, an end, or a link to a block the loop shows
                row = row_of(tables[loop], code)
                if not row:
                    problems.append(f'menu block {block} ({loop} loop): code {code} has no row in '
                                    f'{LOOP_TABLES[loop][1]} ({LOOP_TABLES[loop][0]})')
                    continue
                sub = SUB_DISPATCHERS.get((loop, row[2]))
                if sub in tables and not in_table(tables[sub], code):
                    problems.append(f'menu block {block} ({loop} loop): code {code} is handed by {row[2]} to '
                                    f'{LOOP_TABLES[sub][1]} ({LOOP_TABLES[sub][0]}), which has no row for it')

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
