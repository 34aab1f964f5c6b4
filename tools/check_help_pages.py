#!/usr/bin/env python3
"""Checks that every help page or document a command opens is shipped (run by ctest as
HelpPageCheck).

  check_help_pages.py ROOT BINDIR

The pages are the string constants of src/ that name a document (.htm, .html, .rtf, .pdf,
.doc), relative to the program folder; backslashes are folder separators. Each must exist
in BINDIR, the program folder the build fills. A shipped HTML page counts the pages and
pictures it links with a relative address (href or src: no scheme, not "#..." alone) as
opened too, followed through the pages they lead to: the German multi-axis page leads to
its English twin. Prints the list of pages with their source file (or the page that links
them); fails (exit 1) naming the pages that are missing.
"""
import os
import re
import sys

PAGE = re.compile(r'"((?:[A-Za-z0-9_.-]+\\\\)*[A-Za-z0-9_.-]+\.(?:htm|html|rtf|pdf|doc))"', re.I)
LINK = re.compile(r'\b(?:href|src)\s*=\s*(?:"([^"]*)"|\'([^\']*)\')', re.I)
SCHEME = re.compile(r'^[A-Za-z][A-Za-z0-9+.-]*:')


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


def linked_pages(page, text):
    """The program-folder paths of the relative links of an HTML page at page."""
    folder = os.path.dirname(page)
    for m in LINK.finditer(text):
        target = (m.group(1) if m.group(1) is not None else m.group(2)).strip()
        target = target.split('#', 1)[0].split('?', 1)[0]
        if not target or SCHEME.match(target) or target.startswith(('/', '\\')):
            continue
        yield os.path.normpath(os.path.join(folder, target.replace('\\', '/'))).replace(os.sep, '/')


def opened_pages(root, bindir):
    """{page: where it comes from}: the pages of src/ and, through every shipped HTML page
    among them, the pages and pictures it links."""
    found = {page: source for page, source in pages(root).items()}
    queue = sorted(found)
    while queue:
        page = queue.pop(0)
        path = os.path.join(bindir, page)
        if not page.lower().endswith(('.htm', '.html')) or not os.path.isfile(path):
            continue
        with open(path, encoding='utf-8', errors='replace') as f:
            text = f.read()
        for target in linked_pages(page, text):
            if target not in found:
                found[target] = f'linked from {page}'
                queue.append(target)
    return found


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    root, bindir = sys.argv[1], sys.argv[2]
    missing = []
    for page, source in sorted(opened_pages(root, bindir).items()):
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
