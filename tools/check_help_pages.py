#!/usr/bin/env python3
"""Checks that every help page or document a command opens is shipped (run by ctest as
HelpPageCheck).

  check_help_pages.py ROOT BINDIR

The pages are the string constants of src/ that name a document (.htm, .html, .rtf, .pdf,
.doc), relative to the program folder; backslashes are folder separators. Each must exist
in BINDIR, the program folder the build fills. Prints the list of pages with their source
file; fails (exit 1) naming the pages that are missing.
"""
import os
import re
import sys

PAGE = re.compile(r'"((?:[A-Za-z0-9_.-]+\\\\)*[A-Za-z0-9_.-]+\.(?:htm|html|rtf|pdf|doc))"', re.I)


def pages(root):
    found = {}
    for base, _, files in os.walk(os.path.join(root, 'src')):
        for name in files:
            if not name.endswith(('.cpp', '.h')):
                continue
            path = os.path.join(base, name)
            with open(path, encoding='utf-8', errors='replace') as f:
                for m in PAGE.finditer(f.read()):
                    page = m.group(1).replace('\\\\', '/')
                    found.setdefault(page, os.path.relpath(path, root))
    return found


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    root, bindir = sys.argv[1], sys.argv[2]
    missing = []
    for page, source in sorted(pages(root).items()):
        shipped = os.path.isfile(os.path.join(bindir, page))
        print(f"{page}  ({source}){'' if shipped else '  NOT SHIPPED'}")
        if not shipped:
            missing.append(page)
    if missing:
        print('help pages opened by a command but not shipped: ' + ', '.join(missing))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
