#!/usr/bin/env python3
"""Checks the shape of the source tree (run by `make test` as the ctest case LayerCheck).

  check_layers.py ROOT

Fails (exit 1, one line per finding) when
  - a file outside src/platform includes a Qt header, or asks std::thread for the
    machine's CPU count (platform::UsableCpuCount gives the CPUs the process may use);
  - a folder of src/ includes a folder that comes after it in the layer order, or a
    folder that is not in the order at all (the order is the line "Order: ..." of
    docs/layers.md);
  - a module (a .cpp of src/ outside platform and app) defines global cells and
    ResetAllModules (src/shell/ModuleReset.cpp) calls none of its Reset routines;
  - one constant name is declared at namespace scope in two or more files of src/ (one
    line per name), counting every constant of a header and each inline one of a source
    file: a program that includes both does not build, and two values behind one name
    are two meanings. A constant used by several folders has one home, the lowest header
    of the folders that use it;
  - a test case that forks (EXPECT_EXIT, EXPECT_DEATH) is in a suite whose name does
    not end in DeathTest (the suites run in shards; only those run first).
Hooks and test seams (core/Hook.h) are wiring, not cells; constants are not cells.
"""
import os
import re
import sys

QT_INCLUDE = re.compile(r'^\s*#\s*include\s*[<"](Q[A-Za-z0-9_]*|Qt[A-Za-z]*/[^>"]*)[>"]')
PROJECT_INCLUDE = re.compile(r'^\s*#\s*include\s*"([a-z0-9_]+)/[^"]+"')
CELL_FREE_FOLDERS = {'platform', 'app'}


def read(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        return f.read()


def layer_order(root):
    text = read(os.path.join(root, 'docs', 'layers.md'))
    m = re.search(r'^Order:\s*(.+)$', text, re.M)
    if not m:
        sys.exit('docs/layers.md has no line "Order: ..."')
    return [w.strip().strip('`') for w in m.group(1).split(',') if w.strip()]


def source_files(folder, endings=('.h', '.cpp')):
    for d, _, files in os.walk(folder):
        for f in sorted(files):
            if f.endswith(endings):
                yield os.path.join(d, f)


def check_qt(root, findings):
    for top in ('src', 'tests', 'bench', 'fuzz'):
        base = os.path.join(root, top)
        if not os.path.isdir(base):
            continue
        for path in source_files(base):
            rel = os.path.relpath(path, root)
            if rel.startswith('src' + os.sep + 'platform' + os.sep):
                continue
            for n, line in enumerate(read(path).splitlines(), 1):
                if QT_INCLUDE.match(line):
                    findings.append(f'{rel}:{n}: Qt is included outside src/platform: {line.strip()}')
                if 'hardware_concurrency' in line:
                    findings.append(f'{rel}:{n}: counts the machine\'s CPUs, not the usable ones '
                                    f'(platform::UsableCpuCount): {line.strip()}')


def check_includes(root, order, findings):
    src = os.path.join(root, 'src')
    rank = {name: i for i, name in enumerate(order)}
    for folder in sorted(os.listdir(src)):
        if not os.path.isdir(os.path.join(src, folder)):
            continue
        if folder not in rank:
            findings.append(f'src/{folder}: folder is not in the layer order of docs/layers.md')
            continue
        for path in source_files(os.path.join(src, folder)):
            rel = os.path.relpath(path, root)
            for n, line in enumerate(read(path).splitlines(), 1):
                m = PROJECT_INCLUDE.match(line)
                if not m:
                    continue
                target = m.group(1)
                if target not in rank:
                    if os.path.isdir(os.path.join(src, target)):
                        findings.append(f'{rel}:{n}: includes {target}/, which is not in the layer order')
                    continue
                if rank[target] > rank[folder]:
                    findings.append(f'{rel}:{n}: {folder}/ includes {target}/, which comes after it in the layer order')


# ---- Global cells ------------------------------------------------------------------------


def strip_comments_and_strings(text):
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i)
            i = n if j < 0 else j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            i = n if j < 0 else j + 2
        elif c == '"' or c == "'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == '\\' else 1
            out.append(c + c)
            i = j + 1
        elif c == '#' and (i == 0 or text[i - 1] == '\n'):
            # preprocessor line (with continuations)
            j = i
            while True:
                k = text.find('\n', j)
                if k < 0:
                    j = n
                    break
                if text[k - 1] == '\\':
                    j = k + 1
                    continue
                j = k
                break
            i = j
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def skip_block(text, i):
    """i at '{': index after the matching '}'."""
    depth = 0
    while i < len(text):
        if text[i] == '{':
            depth += 1
        elif text[i] == '}':
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


NOT_CELL_START = re.compile(r'^(static_assert|using|typedef|template|namespace|extern\s*""|struct|class|union|enum|friend)\b')
CONSTANT = re.compile(r'^(static\s+)?(inline\s+)?(constexpr|const|constinit\s+const)\b')
WIRING = re.compile(r'^(static\s+)?(Hook|TestSeam)\s*<')


def namespace_statements(text):
    """Yields the statements at namespace scope (function and class bodies skipped)."""
    i, n = 0, len(text)
    stmt = []
    while i < n:
        c = text[i]
        if c == '{':
            head = ''.join(stmt).strip()
            if re.search(r'\bnamespace\b[^;]*$', head) or re.search(r'extern\s*""\s*$', head):
                stmt = []
                i += 1  # enter the namespace: its statements are namespace scope too
                continue
            if re.search(r'(=|\b[A-Za-z_][A-Za-z0-9_]*(\[[^\]]*\])*)\s*$', head) and not re.search(r'\)\s*(const|noexcept|override|final|\s)*$', head) \
                    and not re.match(r'^(struct|class|union|enum)\b', head):
                # an initializer: part of the statement
                j = skip_block(text, i)
                stmt.append(text[i:j])
                i = j
                continue
            j = skip_block(text, i)
            if re.match(r'^(struct|class|union|enum)\b', head):
                stmt.append('{}')  # a type definition, maybe with a variable behind it
                i = j
                continue
            stmt = []  # a function body
            i = j
            continue
        if c == '}':
            stmt = []  # end of a namespace
            i += 1
            continue
        if c == ';':
            s = ' '.join(''.join(stmt).split())
            stmt = []
            i += 1
            if s:
                yield s
            continue
        stmt.append(c)
        i += 1


def cells_of(text):
    cells = []
    for s in namespace_statements(strip_comments_and_strings(text)):
        if NOT_CELL_START.match(s) or WIRING.match(s):
            continue
        # A constant, unless it is a pointer to constant data (the pointer itself changes).
        if CONSTANT.match(s) and not (re.match(r'^(static\s+)?const\b', s) and '*' in s.split('=')[0]
                                      and '* const' not in s and '*const' not in s):
            continue
        if re.match(r'^(struct|class|union|enum)\b', s):
            continue
        body = re.sub(r'\{.*\}', '', s)
        # a function declaration: a name followed by a parameter list and no initializer
        if '=' not in body and re.search(r'\)\s*(const|noexcept|override|final|\s)*$', body) and '(*' not in body:
            continue
        m = re.search(r'([A-Za-z_][A-Za-z0-9_]*)\s*(\[[^\]]*\])*\s*(=|\{|$)', body)
        if m:
            cells.append(m.group(1))
    return cells


def check_resets(root, findings):
    src = os.path.join(root, 'src')
    reset_all = read(os.path.join(src, 'shell', 'ModuleReset.cpp'))
    body = reset_all[reset_all.find('void ResetAllModules'):]
    called = set(re.findall(r'\b(Reset[A-Za-z0-9_]*)\s*\(', body))
    for path in source_files(src, ('.cpp',)):
        rel = os.path.relpath(path, root)
        folder = rel.split(os.sep)[1]
        if folder in CELL_FREE_FOLDERS:
            continue
        text = read(path)
        cells = cells_of(text)
        if not cells:
            continue
        resets = set(re.findall(r'^\s*void\s+(Reset[A-Za-z0-9_]*)\s*\(\s*\)\s*\{', strip_comments_and_strings(text), re.M))
        if not resets:
            findings.append(f'{rel}: global cells ({", ".join(cells[:4])}{" ..." if len(cells) > 4 else ""}) but no Reset routine')
        elif not resets & called:
            findings.append(f'{rel}: global cells ({", ".join(cells[:4])}{" ..." if len(cells) > 4 else ""}); '
                            f'ResetAllModules calls none of {", ".join(sorted(resets))}')


# ---- Constants --------------------------------------------------------------------------

def split_top_level(statement, separator=','):
    """The statement split at separators outside brackets."""
    parts, depth, start = [], 0, 0
    for i, c in enumerate(statement):
        if c in '([{<':
            depth += 1
        elif c in ')]}>':
            depth -= 1
        elif c == separator and depth == 0:
            parts.append(statement[start:i])
            start = i + 1
    parts.append(statement[start:])
    return parts


def declared_constants(statement):
    """(name, value) of each variable a namespace-scope statement declares."""
    if re.match(r'^(static_assert|using|typedef|template|namespace|struct|class|union|enum|friend)\b', statement):
        return []
    declared = []
    for part in split_top_level(statement):
        m = re.match(r'^([^={]*)(=|\{)(.*)$', part, re.S)
        if m:
            head, value = m.group(1), m.group(3).strip()
            if m.group(2) == '{':
                value = value[:-1].strip() if value.endswith('}') else value
        else:
            head, value = part, ''
        if '(' in head:
            return []  # a function declaration
        names = re.findall(r'[A-Za-z_][A-Za-z0-9_]*', head)
        if names:
            declared.append((names[-1], value))
    return declared


def declaration_line(text, name):
    pattern = re.compile(r'\b' + re.escape(name) + r'\s*(=|\{|;|,|$)')
    for n, line in enumerate(text.splitlines(), 1):
        if pattern.search(line) and not line.lstrip().startswith('//'):
            return n
    return 0


CONSTANT_STATEMENT = re.compile(r'^((?:static|inline|extern)\s+)*(?:constexpr|constinit|const)\b')


def shared_constants(text, header):
    """(name, value) of each constant whose name the program shares: every constant at
    namespace scope of a header, and each inline one of a source file (inline says one
    definition for the whole program)."""
    for statement in namespace_statements(strip_comments_and_strings(text)):
        m = CONSTANT_STATEMENT.match(statement)
        if not m:
            continue
        specifiers = statement[:m.end()].split()
        if not header and ('static' in specifiers or 'inline' not in specifiers):
            continue
        yield from declared_constants(statement)


def check_constants(root, findings):
    src = os.path.join(root, 'src')
    homes = {}  # name -> [(file, line, value)]
    for path in source_files(src):
        rel = os.path.relpath(path, root)
        text = read(path)
        for name, value in shared_constants(text, path.endswith('.h')):
            homes.setdefault(name, []).append((rel, declaration_line(text, name), value))
    for name in sorted(homes):
        places = sorted(homes[name])
        if len({rel for rel, _, _ in places}) < 2:
            continue
        (rel, line, value), others = places[0], places[1:]
        also = ', '.join(f'{r}:{n} ({v or "?"})' for r, n, v in others)
        findings.append(f'{rel}:{line}: constant {name} ({value or "?"}) is declared in more than one '
                        f'file, also {also}: one name, one meaning, one header')


TEST_HEAD = re.compile(r'^(?:TEST|TEST_F|TEST_P)\(\s*(\w+)\s*,\s*(\w+)', re.M)
FORKING = re.compile(r'\b(?:EXPECT|ASSERT)_(?:EXIT|DEATH|DEBUG_DEATH)\s*\(')


def check_death_tests(root, findings):
    """A case that forks (EXPECT_EXIT, EXPECT_DEATH) belongs to a suite named ...DeathTest:
    GoogleTest runs those before every other case of a process, so the child never
    inherits a lock held by a thread an earlier case started (the suites run in shards)."""
    tests = os.path.join(root, 'tests')
    for folder, _, names in os.walk(tests):
        for name in sorted(names):
            if not name.endswith('.cpp'):
                continue
            path = os.path.join(folder, name)
            text = read(path)
            heads = list(TEST_HEAD.finditer(text))
            for k, head in enumerate(heads):
                end = heads[k + 1].start() if k + 1 < len(heads) else len(text)
                suite = head.group(1)
                if FORKING.search(text, head.end(), end) and not suite.endswith('DeathTest'):
                    line = text.count('\n', 0, head.start()) + 1
                    findings.append(f'{os.path.relpath(path, root)}:{line}: {suite}.{head.group(2)} forks the '
                                    f'process: its suite must be named ...DeathTest')


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))
    findings = []
    order = layer_order(root)
    check_qt(root, findings)
    check_includes(root, order, findings)
    check_resets(root, findings)
    check_constants(root, findings)
    check_death_tests(root, findings)
    for f in findings:
        print(f)
    if findings:
        print(f'{len(findings)} finding(s); the layer order is: {", ".join(order)}')
        return 1
    print('layers, Qt includes, module resets, shared constants and death-test suites: all in order')
    return 0


if __name__ == '__main__':
    sys.exit(main())
