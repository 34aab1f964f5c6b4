#!/usr/bin/env python3
"""Writes the table of every hook the program declares (run by the build for test_shell).

  list_hooks.py SRC_DIR OUTPUT.cpp

Reads every header under SRC_DIR, finds each declaration `extern Hook<...> Name;` (also
spread over several lines, also an array `Name[N]`) and writes a C++ source that defines
`kHookTable` (tests/shell/HookTable.h): one row a hook, with its name, its header, the
number of cells and two routines, one asking whether the owner filled a cell and one
putting its stand-in back. Test seams (`TestSeam<...>`) are not hooks and stay out.
A header that declares a hook the script cannot read ends the build with its name.
The output is rewritten only when its text changes.
"""
import os
import re
import sys

DECLARATION = re.compile(r'\bextern\s+Hook\s*<')
DECLARATOR = re.compile(r'^([A-Za-z_][A-Za-z0-9_]*)\s*(\[[^\]]+\])?$')


def strip_comments(text):
    text = re.sub(r'/\*.*?\*/', ' ', text, flags=re.S)
    return re.sub(r'//[^\n]*', '', text)


def hooks_of(path):
    text = strip_comments(open(path, encoding='utf-8', errors='replace').read())
    found = []
    for match in DECLARATION.finditer(text):
        i, depth = match.end(), 1
        while depth and i < len(text):
            depth += {'<': 1, '>': -1}.get(text[i], 0)
            i += 1
        end = text.find(';', i)
        declarator = DECLARATOR.match(text[i:end].strip()) if depth == 0 and end >= 0 else None
        if not declarator:
            sys.exit(f'{path}: a hook declaration that list_hooks.py cannot read')
        found.append((declarator.group(1), declarator.group(2) is not None))
    return found


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    src, output = sys.argv[1], sys.argv[2]
    headers = []
    for folder, _, files in os.walk(src):
        for name in files:
            if name.endswith('.h'):
                path = os.path.join(folder, name)
                hooks = hooks_of(path)
                if hooks:
                    headers.append((os.path.relpath(path, src).replace(os.sep, '/'), hooks))
    headers.sort()
    lines = ['// Written by tools/list_hooks.py from the headers of src/; not to be edited.',
             '#include "shell/HookTable.h"', '', '#include <iterator>', '']
    lines += [f'#include "{header}"' for header, _ in headers]
    lines += ['', 'namespace zevo::test {', '', 'const std::vector<THookEntry> kHookTable = {']
    for header, hooks in headers:
        for name, is_array in sorted(hooks):
            if is_array:
                lines += [f'    {{"{name}", "{header}", std::size({name}),',
                          f'     [](size_t i) {{ return {name}[i].IsFilled(); }},',
                          f'     [](size_t i) {{ {name}[i] = nullptr; }}}},']
            else:
                lines += [f'    {{"{name}", "{header}", 1, [](size_t) {{ return {name}.IsFilled(); }},',
                          f'     [](size_t) {{ {name} = nullptr; }}}},']
    lines += ['};', '', '}  // namespace zevo::test', '']
    text = '\n'.join(lines)
    if os.path.exists(output) and open(output, encoding='utf-8').read() == text:
        return
    with open(output, 'w', encoding='utf-8') as f:
        f.write(text)


if __name__ == '__main__':
    main()
