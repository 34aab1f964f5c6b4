#!/usr/bin/env python3
"""Checks that every picture the program names is shipped (run by `make test` as the ctest
case PictureCheck).

  check_pictures.py ROOT [--list]

A picture is named in src/ by a string literal
  - that ends in ".GIF", ".JPG" or ".BMP" (any case): an entry of a picture archive, or for
    ".BMP" also a picture file of the program folder;
  - that a form, a dialog, a menu or a button takes as its picture (the picture argument of
    the routines in PICTURE_ARGUMENTS, a constant, member or array named ...Picture...):
    without an extension it is a named bitmap of the button folders, except where the
    routine takes archive entries only;
  - that a choice menu draws beside an item (`menu.ItemPictures[i] = ...`: a literal, one
    of two, or the element of an array or of a table's field defined in the same file),
    always a named bitmap.
The held pictures are what the build ships: the files of data/pictures/<archive>/ (a text
picture by its name without ".pic" or ".vec"), the shape and pattern previews "FUP001.GIF" ...
and "Fu001.GIF" ... drawn by tools/MakeShapePreviews.cpp, the named bitmaps of data/bitmaps/, the command icons that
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
    'SetChoiceMenuPicture': (0, 'any'),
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
# An array of picture names: `const char* kPictures[5] = {"Oeffnen", ...}`.
PICTURE_ARRAY = re.compile(r'\b(\w*(?:Picture|picture)\w*)\s*\[[^\]]*\]\s*=?\s*(?=\{)')
# A choice menu's item picture: `menu.ItemPictures[i] = ...;`, the value given as
# literals, chosen between two, wrapped in std::string(...), or an element `names[i]` /
# `rows[i].Field` of an array defined in the same file.
ITEM_PICTURE = re.compile(r'\bItemPictures\s*\[[^\]]*\]\s*=\s*([^;]*);')
STRING_WRAPPER = re.compile(r'std::string\s*\((.*)\)', re.S)
ARRAY_ELEMENT = re.compile(r'(\w+)\s*\[[^\]]*\](?:\s*\.\s*(\w+))?')
STRUCT_BODY = re.compile(r'struct\s+\w+\s*\{([^{}]*)\}')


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


def literal_names(argument):
    """The names an argument gives as literals or as a choice between two, else none."""
    argument = argument.strip()
    if LITERAL_ARGUMENT.fullmatch(argument):
        return [joined(argument)]
    if CHOSEN_ARGUMENT.fullmatch(argument):
        return [joined(part) for part in CHOSEN_ARGUMENT.fullmatch(argument).groups()]
    return []


def field_index(text, field):
    """The position of a member among its struct's data members, or None."""
    for body in STRUCT_BODY.finditer(text):
        members = [m.strip() for m in body.group(1).split(';') if m.strip() and '(' not in m]
        for index, member in enumerate(members):
            if re.search(r'\b' + field + r'\s*(?:=[^=].*)?$', member, re.S):
                return index
    return None


def array_names(text, name, field, before):
    """The literal names held by the array `name` (by `field` of its rows) as defined last
    before the offset `before`, else first after it."""
    definitions = [m for m in re.finditer(r'\b' + name + r'\s*\[[^\]]*\]\s*=?\s*(?=\{)', text)]
    if not definitions:
        return []
    earlier = [m for m in definitions if m.start() < before]
    definition = earlier[-1] if earlier else definitions[0]
    elements = split_arguments(text, definition.end())
    if field is None:
        return [n for element in elements for n in literal_names(element)]
    index = field_index(text, field)
    if index is None:
        return []
    names = []
    for row in elements:
        row = row.strip()
        if row.startswith('{'):
            members = split_arguments(row, 0)
            if index < len(members):
                names.extend(literal_names(members[index]))
    return names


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
                line = text.count('\n', 0, m.start()) + 1
                found.extend((name, kind, f'{where}:{line}') for name in literal_names(args[index]) if name)
        for m in ITEM_PICTURE.finditer(text):
            value = m.group(1).strip()
            wrapped = STRING_WRAPPER.fullmatch(value)
            if wrapped:
                value = wrapped.group(1).strip()
            names = literal_names(value)
            element = ARRAY_ELEMENT.fullmatch(value)
            if not names and element:
                names = array_names(text, element.group(1), element.group(2), m.start())
            line = text.count('\n', 0, m.start()) + 1
            found.extend((name, 'bitmap', f'{where}:{line}') for name in names if name)
        for m in PICTURE_ARRAY.finditer(text):
            line = text.count('\n', 0, m.start()) + 1
            for element in split_arguments(text, m.end()):
                found.extend((name, 'any', f'{where}:{line}') for name in literal_names(element) if name)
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
