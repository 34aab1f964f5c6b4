#!/usr/bin/env python3
"""Checks that every picture the program names is shipped (run by `make test` as the ctest
case PictureCheck).

  check_pictures.py ROOT [--list]

A picture is named in src/ by a string literal
  - that ends in ".GIF", ".JPG" or ".BMP" (any case): an entry of a picture archive, or for
    ".BMP" also a picture file of the program folder;
  - that a form, a dialog, a menu or a button takes as its picture (the picture argument of
    the routines in PICTURE_ARGUMENTS, a constant or member named ...Picture...): without
    an extension it is a named bitmap of the button folders, except where the routine takes
    archive entries only.
The held pictures are what the build ships: the files of data/pictures/<archive>/ (a text
picture by its name without ".pic" or ".vec"), the shape and pattern previews "FUP001.GIF" ...
and "Fu001.GIF" ... drawn by tools/MakeShapePreviews.cpp, the named bitmaps of data/bitmaps/ and the command icons that
tools/CommandIconPictures.h draws for every name of src/core/CommandIcons.cpp, and the BMP
files of the program folder (data/navigator/, data/pictures/ProgramFolder/).
Names are compared without regard to case, as the program looks them up.

Fails (exit 1, one line per picture) on a name that nothing shipped holds; --list prints
every name found with where it is held.
"""
import glob
import os
import re
import sys

PICTURE_EXTENSIONS = ('.GIF', '.JPG', '.BMP')

# Work files the program writes itself (extracted or converted pictures, scans, exports):
# named like pictures, never shipped.
WORK_FILES = {'_BILDDAT.GIF', '_BILDDAT.BMP', '_BILDDAT1.GIF', '_BILDDAT1.BMP', 'HSCAN.BMP', 'VIEW.JPG',
              'FUWAHL.GIF', 'FUPUNKT.GIF'}

# Routine name: (0-based picture argument, what the picture is). 'any' takes archive
# entries, program-folder BMPs and named bitmaps by the name's ending; 'archive' archive
# entries only; 'bitmap' named bitmaps only.
PICTURE_ARGUMENTS = {
    'RunParameterFormPictured': (3, 'any'),
    'RunParameterFormAt': (3, 'any'),
    'ShowPictureParamDialog': (1, 'any'),
    'DrawPictureFile': (0, 'any'),
    'DrawPictureFromArchive': (1, 'archive'),
    'DrawArchivePicture': (1, 'archive'),
    'DrawArchivePictureFitted': (4, 'archive'),
    'ExtractArchivePicture': (1, 'archive'),
    'MakeBitmapButton': (3, 'bitmap'),
    'DrawBitmapResource': (4, 'bitmap'),
    'DrawBitmapResourceKeyed': (4, 'bitmap'),
}

# A constant or member that holds a picture name: `kProbePicture = "..."`,
# `PictureFile = "..."`, `{"Verschmelzen", ...}` rows of a table whose first member is a
# picture are found through the table's field name below.
PICTURE_CONSTANT = re.compile(r'\b(\w*(?:Picture|picture)(?:File)?)\s*(?:=|\{)\s*((?:"(?:[^"\\]|\\.)*"\s*)+)[;,}]')
PICTURE_TABLE_FIELD = re.compile(r'struct\s+(\w+)\s*\{\s*const char\*\s*picture;')
STRING = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
ADJACENT_STRINGS = re.compile(r'"(?:[^"\\\n]|\\.)*"(?:\s*"(?:[^"\\\n]|\\.)*")*')
# A picture argument given as literals, or chosen between two: `mode ? "A" : "B"`.
LITERAL_ARGUMENT = re.compile(r'(?:"(?:[^"\\\n]|\\.)*"\s*)+')
CHOSEN_ARGUMENT = re.compile(r'[^"?]*\?\s*((?:"(?:[^"\\\n]|\\.)*"\s*)+):\s*((?:"(?:[^"\\\n]|\\.)*"\s*)+)')
PRINTF_NUMBER = re.compile(r'%0(\d)d')


def dos_decode(literal):
    """The text of a C++ string literal body; \\x escapes are bytes of the DOS code page."""
    out = bytearray()
    i = 0
    while i < len(literal):
        c = literal[i]
        if c == '\\' and i + 1 < len(literal):
            n = literal[i + 1]
            if n == 'x':
                m = re.match(r'[0-9A-Fa-f]{1,2}', literal[i + 2:])
                out.append(int(m.group(0), 16))
                i += 2 + len(m.group(0))
                continue
            out.extend({'n': b'\n', 't': b'\t', '0': b'\0'}.get(n, n.encode()))
            i += 2
            continue
        out.extend(c.encode('utf-8'))
        i += 1
    return out.decode('cp850')


def joined(strings):
    return ''.join(dos_decode(s) for s in STRING.findall(strings))


def split_arguments(text, start):
    """The top-level arguments of the call whose '(' is at start, as source text."""
    depth, args, current, i = 0, [], '', start
    while i < len(text):
        c = text[i]
        if c == '"':
            m = re.compile(r'"(?:[^"\\\n]|\\.)*"').match(text, i)
            current += m.group(0)
            i = m.end()
            continue
        if c in '([{':
            depth += 1
            if depth == 1:
                i += 1
                continue
        elif c in ')]}':
            depth -= 1
            if depth == 0:
                args.append(current)
                return args
        elif c == ',' and depth == 1:
            args.append(current)
            current = ''
            i += 1
            continue
        current += c
        i += 1
    return args


def expand(name):
    """A printf pattern of numbered pictures gives its first number's name (the shape
    previews all come from one tool, so the first stands for the range)."""
    m = PRINTF_NUMBER.search(name)
    if not m:
        return [name]
    return [name[:m.start()] + '1'.zfill(int(m.group(1))) + name[m.end():]]


def named_pictures(root):
    """(name, kind, where) of every picture named in src/."""
    found = []
    for path in sorted(glob.glob(os.path.join(root, 'src', '**', '*.*'), recursive=True)):
        if not path.endswith(('.cpp', '.h')) or os.sep + 'platform' + os.sep in path:
            continue
        with open(path, encoding='utf-8', errors='replace') as f:
            text = f.read()
        where = os.path.relpath(path, root)
        for m in ADJACENT_STRINGS.finditer(text):
            name = joined(m.group(0))
            line = text.count('\n', 0, m.start()) + 1
            if name.upper().endswith(PICTURE_EXTENSIONS) and len(name) > 4 and ' ' not in name:
                found.append((name, 'any', f'{where}:{line}'))
        for routine, (index, kind) in PICTURE_ARGUMENTS.items():
            for m in re.finditer(r'\b' + routine + r'\s*\(', text):
                args = split_arguments(text, m.end() - 1)
                # A form picture of no size is never drawn.
                sized = routine not in ('RunParameterFormPictured', 'RunParameterFormAt') or not (
                    len(args) > 5 and args[4].strip() == '0' and args[5].strip() == '0')
                if not sized or index >= len(args):
                    continue
                argument = args[index].strip()
                line = text.count('\n', 0, m.start()) + 1
                if LITERAL_ARGUMENT.fullmatch(argument):
                    names = [joined(argument)]
                elif CHOSEN_ARGUMENT.fullmatch(argument):
                    names = [joined(part) for part in CHOSEN_ARGUMENT.fullmatch(argument).groups()]
                else:
                    continue
                found.extend((name, kind, f'{where}:{line}') for name in names if name)
        for m in PICTURE_CONSTANT.finditer(text):
            name = joined(m.group(2))
            line = text.count('\n', 0, m.start()) + 1
            extension = os.path.splitext(name)[1].upper()
            if name and ' ' not in name and (not extension or extension in PICTURE_EXTENSIONS):
                found.append((name, 'any', f'{where}:{line}'))
        for m in PICTURE_TABLE_FIELD.finditer(text):
            for row in re.finditer(r'\{\s*("(?:[^"\\\n]|\\.)*")\s*,', text[m.end():]):
                line = text.count('\n', 0, m.end() + row.start()) + 1
                rows_text = text[m.end():]
                if not re.search(r'\b' + m.group(1) + r'\b[^;]*=\s*\{', rows_text[:row.start()]):
                    continue
                found.append((joined(row.group(1)), 'bitmap', f'{where}:{line}'))
    result = []
    for name, kind, where in found:
        for n in expand(name):
            if n.upper() not in WORK_FILES and not n.upper().startswith('.'):
                result.append((n, kind, where))
    return result


def shipped(root):
    """Upper-case names held by archives, by named-bitmap folders and by program-folder files."""
    archives, bitmaps, files = {}, {}, {}

    def stem(path):
        name = os.path.basename(path)
        for ending in ('.pic', '.vec'):
            if name.endswith(ending):
                name = name[:-len(ending)]
        return name

    for archive in ('ZVSBild', 'ZVSBiPrg'):
        for path in glob.glob(os.path.join(root, 'data', 'pictures', archive, '*')):
            archives[stem(path).upper()] = archive + '.DAT'
    for n in range(1, 60):
        archives[f'FUP{n:03d}.GIF'] = 'ZVSBild.DAT (shape previews)'
    for n in range(1, 67):
        archives[f'FU{n:03d}.GIF'] = 'ZVSBild.DAT (pattern previews)'
    for folder, prefix in (('Resourc1', ''), ('Resourc0', '_')):
        for path in glob.glob(os.path.join(root, 'data', 'bitmaps', folder, '*.BMP.*')):
            bitmaps[(prefix + stem(path)[:-4]).upper()] = folder
    with open(os.path.join(root, 'src', 'core', 'CommandIcons.cpp'), encoding='utf-8') as f:
        for m in re.finditer(r'\{\s*-?\d+\s*,\s*"([^"]+)"\s*\}', f.read()):
            bitmaps.setdefault(m.group(1).upper(), 'command icons')
    for pattern in (('navigator', '*.BMP'), ('pictures', 'ProgramFolder', '*')):
        for path in glob.glob(os.path.join(root, 'data', *pattern)):
            files[stem(path).upper()] = 'program folder'
    return archives, bitmaps, files


def holder(name, kind, archives, bitmaps, files):
    upper = name.upper()
    has_extension = upper.endswith(PICTURE_EXTENSIONS)
    if kind in ('any', 'archive') and upper in archives:
        return archives[upper]
    if kind == 'any' and upper.endswith('.BMP') and upper in files:
        return files[upper]
    if (kind == 'bitmap' or (kind == 'any' and not has_extension)) and upper in bitmaps:
        return bitmaps[upper]
    return None


def main(root, listing):
    archives, bitmaps, files = shipped(root)
    seen, missing = set(), []
    for name, kind, where in named_pictures(root):
        if (name.upper(), kind) in seen:
            continue
        seen.add((name.upper(), kind))
        held = holder(name, kind, archives, bitmaps, files)
        if listing:
            print(f'{name}\t{held or "MISSING"}\t{where}')
        if not held:
            missing.append(f'{where}: picture "{name}" is in no picture archive or folder the build ships')
    if not listing:
        for line in missing:
            print(line)
    print(f'{len(seen)} picture names, {len(missing)} not shipped', file=sys.stderr)
    return 1 if missing else 0


if __name__ == '__main__':
    args = [a for a in sys.argv[1:] if a != '--list']
    sys.exit(main(args[0] if args else '.', '--list' in sys.argv))
