#!/usr/bin/env python3
"""Checks the shipped texts (run by `make test` as the ctest case TextCheck).

  check_texts.py ROOT

Fails (exit 1, one line per finding) when
  - a message number that the code uses has no text, or an empty one, in
    data/messages/de.txt or en.txt: the user would see the bare number. A number counts as
    used when the code names it
      * through a constant (kMsg... = N);
      * as a literal, a named constant or a constant array given to a routine that reads
        the message file: GetMessageText and every routine that hands one of its
        parameters on to such a routine (found by reading the sources, so that Msg,
        Caption, NumberRow, AskOneValue ... count without being listed here);
      * in a form, menu or command table: an integer member of a struct that the code hands
        to such a routine (item.caption, kItems[i].message ...) counts in every table of
        that struct;
  - a message text is longer than its record allows (39 characters), a menu caption longer
    than the menu record's caption field (18 characters), or a caption of the menu bar
    (block 0) longer than the 15 characters the bar shows;
  - a call reads a message with the length 0 (GetMessageText or GetMessageTextSpaced with
    the literal 0 as its length): it reads no character, so the user sees an empty text;
  - a call reads a message with a fixed length (a literal or a named constant, of either
    sign, given to GetMessageText or to a routine that hands it on, or fixed inside such a
    routine) shorter than the message's text in German or in English: the user sees the text
    cut (the reads in DELIBERATE_PART_READS take a part of a message on purpose); or a message
    read whole is assigned to a ShortString<N> member shorter than its text, which keeps only
    N characters of it. The numbers are followed through constants, tables, local arrays and
    loops over lists; the count of these reads is printed at the end;
  - a text of the English message, menu or help file holds a telltale German word or an
    umlaut, or a text of the German files a telltale English word (the lists:
    tools/telltale-words.txt): a text left in the other language;
  - a source file whose every shown text comes from the message file (SOURCES_IN_MESSAGES:
    the format rows of the import and export menus, the rhinestone photo's menu, warnings
    and forms) holds a string literal with a telltale German word;
  - a drawn button picture (a name of the command icon table, src/core/CommandIcons.cpp,
    that no text picture in data/bitmaps/Resourc0 or Resourc1 holds) has no letters in the
    English set's list data/bitmaps/letters-en.txt, or its letters there are a telltale
    German abbreviation;
  - a tool of the starter library (data/tools/StartWerkz.txt) has no name in the message
    files (from kMsgFirstStarterName of src/tooltable/ToolLibrary.cpp on, one per row), or
    the German one is not the library's name: the starter tools would keep their German
    names in English mode, or change their names in German mode;
  - a line of a menu block has no topic in data/help/de.txt or en.txt, so that F9 or "?"
    and the line would say "Help not found!". Every code above 0 on a line of any block of
    the menu files counts, the workspace codes and the block references (9900 + n) included.
    The codes of tools/help-topics-missing.txt still wait for their topics: they are listed
    as known and counted; the list may only shrink, so a code there that has its topics in
    both languages, or that no menu line carries any more, is a finding too.
"""
import glob
import os
import re
import sys

MESSAGE_LINE = re.compile(r'(\d+)\t(.*)')


def telltale_patterns(path):
    """(German, English, names): the patterns of the telltale words of
    tools/telltale-words.txt, the German one with the letters only German texts hold, and
    the names every language shows as they are."""
    sections, section = {}, None
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            if line.startswith('['):
                section = sections.setdefault(line.strip('[]'), [])
            else:
                section.append(line)
    letters = ''.join(sections['German letters'])
    return (re.compile(r'\b(' + '|'.join(sections['German']) + r')\b|[' + letters + ']'),
            re.compile(r'\b(' + '|'.join(sections['English']) + r')\b'),
            re.compile('|'.join(re.escape(name) for name in sections['Names'])))


GERMAN_WORDS, ENGLISH_WORDS, NAMES = telltale_patterns(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                             'telltale-words.txt'))
# The source files whose shown texts all come from the message files: a literal with a
# German word in them would show German in English mode.
SOURCES_IN_MESSAGES = ['src/exchange/ImportExportDispatcher.cpp', 'src/image/RhinestonePhoto.cpp',
                       'src/image/RhinestonePhotoPoints.cpp']
# The reads that take a part of a message on purpose, not as a caption: (file, message
# number, length): why.
DELIBERATE_PART_READS = {
}
# Letters of the German button pictures that must not stand on an English one.
GERMAN_LETTERS = {'VKR', 'KRE', 'BOE', 'LOE', 'SPE', 'KOP', 'SCH', 'VER', 'BOH', 'ABR', 'EIN', 'AUS', 'FRA', 'WER',
                  'BAH', 'SPI', 'DRE', 'SKA', 'PKT', 'KNO', 'GRU', 'FAR', 'ANZ', 'TXT', 'MAS', 'RAE', 'ENT', 'ECK'}
# A picture's name ("BohrungEcke", "_RS_KREISE", "HILFE_W"): never shown.
PICTURE_NAME = re.compile(r'^_?[A-Za-z][A-Za-z0-9]*(?:(?<=[a-z])[A-Z]|_|[0-9]|(?<=[A-Z])[A-Z])[A-Za-z0-9_]*$')
ICON_ENTRY = re.compile(r'\{\s*-?\d+\s*,\s*"([^"]+)"\s*\}')

MESSAGE_WIDTH = 39
MENU_CAPTION_WIDTH = 18
MENU_BAR_WIDTH = 15

# The routines that read a message by number: the message number is their first argument.
MESSAGE_READERS = {'GetMessageText': {0}, 'GetMessageTextSpaced': {0}}

MESSAGE_CONSTANT = re.compile(r'\b(kMsg\w*)\s*=\s*(\d+)\b')
# A routine or a named lambda ("auto label = [&](int row, int16_t caption) {"), with its
# parameters and the brace that opens its body.
FUNCTION = re.compile(r'\b([A-Za-z_]\w*)\s*(?:=\s*\[[^\]]*\]\s*)?\(([^(){};]*(?:\([^(){};]*\)[^(){};]*)*)\)\s*'
                      r'(?:const\s*)?(?:override\s*)?(?:noexcept\s*)?(?:mutable\s*)?(?:->\s*[\w:<>]+\s*)?\{')
CALL = re.compile(r'\b([A-Za-z_]\w*)\s*\(')
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
CONSTANT = re.compile(r'\b(k\w+)\s*=\s*(\d+)\s*[;,}]')
CONSTANT_ARRAY = re.compile(r'\b(k\w+)\s*(?:\[[^\]]*\]\s*)+=\s*\{([\d\s,{}]*)\}')
TABLE = re.compile(r'\b(\w+)\s+(?:const\s+)?\w+\s*\[[^\]]*\]\s*=\s*\{')
STRUCT = re.compile(r'\bstruct\s+(\w+)\s*\{([^{}]*)\}\s*;')
MEMBER_ARGUMENT = re.compile(r'(?:\.|->)\s*(\w+)$')
INTEGRAL = {'int16_t', 'uint16_t', 'int', 'int32_t', 'uint32_t', 'short'}
NUMBER_LIST = re.compile(r'(initializer_list|vector)\s*<\s*(int16_t|uint16_t|int)\s*>')
# A counted string member or variable ("ShortString<20> Label", "ShortString<49> Items[...]").
SHORT_STRING = re.compile(r'\bShortString\s*<\s*(\d+)\s*>\s+(\w+)')
# A member given the result of a call ("menu.Items[0] = GetMessageText(").
MEMBER_ASSIGNMENT = re.compile(r'(?:\.|->)\s*(\w+)\s*(?:\[[^\]]*\]\s*)?=(?!=)\s*([A-Za-z_]\w*)\s*\(')
# A range-for loop: its variable and what it runs over.
LOOP = re.compile(r'\bfor\s*\(\s*(?:const\s+)?[\w:<>]+\s*&?\s*(\w+)\s*:\s*(\w+)\s*\)')
KEYWORDS = {'if', 'for', 'while', 'switch', 'catch', 'return', 'sizeof', 'static_cast', 'decltype'}


# ---- Reading the sources ----------------------------------------------------------------

LITERAL_OR_COMMENT = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)


def strip_code(text):
    """The text with comments blanked and string and character literals emptied; offsets
    and line breaks stay, so numbers and brackets inside them are not read as code."""
    def blank(m):
        s = m.group(0)
        if s[0] in '"\'':
            return s[0] + ' ' * (len(s) - 2) + s[-1]
        return re.sub(r'[^\n]', ' ', s)
    return LITERAL_OR_COMMENT.sub(blank, text)


def closing(text, start):
    """Index of the bracket that closes the one at start."""
    opening = text[start]
    close = {'(': ')', '{': '}', '[': ']'}[opening]
    depth = 0
    for i in range(start, len(text)):
        if text[i] == opening:
            depth += 1
        elif text[i] == close:
            depth -= 1
            if depth == 0:
                return i
    return len(text) - 1


def split_top(text, brackets='([{'):
    """Splits at the commas outside the given brackets."""
    close = {'(': ')', '[': ']', '{': '}', '<': '>'}
    openers, closers = set(brackets), {close[b] for b in brackets}
    parts, depth, current = [], 0, []
    for c in text:
        if c in openers:
            depth += 1
        elif c in closers:
            depth -= 1
        if c == ',' and depth == 0:
            parts.append(''.join(current).strip())
            current = []
        else:
            current.append(c)
    if ''.join(current).strip():
        parts.append(''.join(current).strip())
    return parts


def unwrap(argument):
    m = re.fullmatch(r'static_cast\s*<[^>]*>\s*\((.*)\)', argument.strip(), re.S)
    return (m.group(1) if m else argument).strip()


class Function:
    def __init__(self, name, params, required, body, defaults):
        self.name = name
        self.params = params        # [(name, 'number' | 'list' | None)]
        self.required = required    # parameters without a default
        self.body = body
        self.defaults = defaults    # the default of each parameter (None: none)
        self.calls = None
        self.messages = set()       # indexes of the parameters that are message numbers
        # {index of a message parameter: the lengths it is read with}: ('param', j) the
        # length parameter j, ('value', n) the fixed length n.
        self.lengths = {}

    def takes(self, count):
        return self.required <= count <= len(self.params)


class Source:
    def __init__(self, root, path):
        self.path = os.path.relpath(path, root)
        with open(path, encoding='utf-8', errors='replace') as f:
            raw = f.read()
        self.code = strip_code(raw)
        self.includes = INCLUDE.findall(raw)
        # Named constants: a number, or the rows of a constant array (a row per inner brace).
        self.constants = {name: [[int(v)]] for name, v in CONSTANT.findall(self.code)}
        for name, values in CONSTANT_ARRAY.findall(self.code):
            rows = re.findall(r'\{([^{}]*)\}', values) or [values]
            self.constants[name] = [[int(v) for v in re.findall(r'\d+', row)] for row in rows]
        self.short_strings = {}
        for n, member in SHORT_STRING.findall(self.code):
            self.short_strings.setdefault(member, set()).add(int(n))
        self.structs = {name: struct_members(body) for name, body in STRUCT.findall(self.code)}
        self.functions = []
        for m in FUNCTION.finditer(self.code):
            if m.group(1) in KEYWORDS:
                continue
            params, required, defaults = [], 0, []
            for p in split_top(m.group(2), '(<[{'):
                has_default = '=' in p
                defaults.append(p.split('=', 1)[1].strip() if has_default else None)
                words = re.findall(r'[A-Za-z_]\w*', p.split('=')[0])
                if len(words) < 2:
                    params = None
                    break
                if NUMBER_LIST.search(p):
                    kind = 'list'
                elif words[-2] in INTEGRAL and not re.search(r'[*&\[]', p):
                    kind = 'number'
                else:
                    kind = None
                params.append((words[-1], kind))
                required += 0 if has_default else 1
            if params is None:
                continue
            start = m.end() - 1
            self.functions.append(Function(m.group(1), params, required, self.code[start:closing(self.code, start) + 1],
                                           defaults))

    def calls(self, text=None):
        """(name, [arguments], offset) of every call in text (the whole file by default)."""
        text = self.code if text is None else text
        for m in CALL.finditer(text):
            if m.group(1) in KEYWORDS:
                continue
            end = closing(text, m.end() - 1)
            yield m.group(1), split_top(text[m.end():end]), m.start()


class Program:
    def __init__(self, root):
        self.sources = {}
        for path in sorted(glob.glob(os.path.join(root, 'src', '**', '*.*'), recursive=True)):
            if path.endswith(('.cpp', '.h')):
                source = Source(root, path)
                self.sources[source.path] = source
        self.visible = {path: self.closure(path) for path in self.sources}
        self.by_name = {}
        for path, source in self.sources.items():
            for f in source.functions:
                self.by_name.setdefault(f.name, []).append((path, f))
        self.find_message_parameters()

    def closure(self, path):
        """The files whose declarations path sees: itself, its include closure within src/
        and the .cpp beside each header it includes."""
        seen, todo = set(), [path]
        while todo:
            p = todo.pop()
            if p in seen or p not in self.sources:
                continue
            seen.add(p)
            todo.extend(os.path.join('src', i) for i in self.sources[p].includes)
        for p in list(seen):
            if p.endswith('.h'):
                twin = p[:-2] + '.cpp'
                if twin in self.sources:
                    seen.add(twin)
        return seen

    def functions_seen(self, path, name, count):
        if name in MESSAGE_READERS:
            return [MESSAGE_READERS[name]]
        visible = self.visible[path]
        return [f.messages for p, f in self.by_name.get(name, []) if f.messages and p in visible and f.takes(count)]

    def message_positions(self, path, name, count):
        positions = set()
        for found in self.functions_seen(path, name, count):
            positions |= found
        return positions

    def find_message_parameters(self):
        """Marks, until nothing changes, every parameter that a routine hands on to a
        routine reading the message file."""
        changed = True
        while changed:
            changed = False
            for path, source in self.sources.items():
                for f in source.functions:
                    names = {n: i for i, (n, kind) in enumerate(f.params) if kind == 'number' and i not in f.messages}
                    lists = {n: i for i, (n, kind) in enumerate(f.params) if kind == 'list' and i not in f.messages}
                    if not names and not lists:
                        continue
                    reads = False
                    if f.calls is None:
                        f.calls = list(source.calls(f.body))
                    for name, args, _ in f.calls:
                        positions = self.message_positions(path, name, len(args))
                        if positions:
                            reads = True
                        for i in positions:
                            if i < len(args) and unwrap(args[i]) in names:
                                f.messages.add(names[unwrap(args[i])])
                                changed = True
                    if reads:
                        for n, i in lists.items():
                            if re.search(r':\s*' + re.escape(n) + r'\b', f.body):
                                f.messages.add(i)
                                changed = True

    def constant(self, path, argument):
        """The numbers a constant, or an element of a constant array, may stand for: a
        literal last index picks that column of each row. The file's own constant comes
        before one of the same name in a file it sees."""
        name = re.match(r'\w+', argument).group(0)
        index = re.search(r'\[\s*(\d+)\s*\]\s*$', argument)
        for p in [path] + sorted(self.visible[path] - {path}):
            if name in self.sources[p].constants:
                rows = self.sources[p].constants[name]
                if index:
                    column = int(index.group(1))
                    return [row[column] for row in rows if column < len(row)]
                return [v for row in rows for v in row]
        return []

    def used_messages(self):
        """{number: (path, line, how)} of every message number the code uses."""
        used = {}

        def use(number, path, offset, how):
            line = self.sources[path].code.count('\n', 0, offset) + 1
            used.setdefault(number, (path, line, how))

        message_members = set()
        for path, source in self.sources.items():
            for m in MESSAGE_CONSTANT.finditer(source.code):
                use(int(m.group(2)), path, m.start(), m.group(1))
            for name, args, offset in source.calls():
                for i in self.message_positions(path, name, len(args)):
                    if i >= len(args):
                        continue
                    argument = unwrap(args[i])
                    if re.fullmatch(r'\d+', argument):
                        use(int(argument), path, offset, name)
                    elif argument.startswith('{'):
                        for v in re.findall(r'\b\d+\b', re.sub(r'\[[^\]]*\]', '', argument)):
                            use(int(v), path, offset, name)
                        for c in re.findall(r'\bk\w+(?:\s*\[[^\]]*\])*', argument):
                            for v in self.constant(path, c):
                                use(v, path, offset, name)
                    elif re.fullmatch(r'k\w+(\s*\[[^\]]*\])*', argument):
                        for v in self.constant(path, argument):
                            use(v, path, offset, name)
                    else:
                        member = MEMBER_ARGUMENT.search(argument)
                        if member:
                            message_members.add(member.group(1))
        self.message_members = message_members
        for path, source in self.sources.items():
            structs = dict(self.visible_structs(path))
            for m in TABLE.finditer(source.code):
                fields = structs.get(m.group(1), [])
                columns = [i for i, (n, integral) in enumerate(fields) if integral and n in message_members]
                if not columns:
                    continue
                table = source.code[m.end() - 1:closing(source.code, m.end() - 1) + 1]
                for row in re.finditer(r'\{', table[1:]):
                    start = row.start() + 1
                    if table.count('{', 0, start) - table.count('}', 0, start) != 1:
                        continue
                    values = split_top(table[start + 1:closing(table, start)])
                    for i in columns:
                        if i < len(values) and re.fullmatch(r'\d+', values[i]):
                            use(int(values[i]), path, m.start() + start, m.group(1) + '.' + fields[i][0])
        return used

    def visible_structs(self, path):
        """The structs path sees, in a fixed order, its own last: a struct of the file's own
        comes after one of the same name elsewhere (dict() keeps the file's own)."""
        for p in sorted(self.visible[path] - {path}) + [path]:
            yield from self.sources[p].structs.items()

    # ---- Reads of a part of a message -------------------------------------------------------

    def readers_seen(self, path, name, count):
        """(lengths, routine) of the routines named `name` that path sees and that take `count`
        arguments and read a message with a length (routine None for the message readers)."""
        if name in MESSAGE_READERS:
            return [({0: {('param', 1)}}, None)]
        visible = self.visible[path]
        return [(f.lengths, f) for p, f in self.by_name.get(name, []) if f.lengths and p in visible and f.takes(count)]

    def expression_values(self, path, expression, names=None, tables=False, at=None):
        """What an expression may stand for, its sign dropped: ('value', n) for a literal, a
        named constant (each element of a constant array), either branch of a conditional, an
        element of a local constant array or of a braced list a loop runs over, and with
        tables a member of the rows of a constant table of the file (kItems[i].message);
        ('param', i) for the parameter i of names ({name: index}); nothing for the rest. A local
        name is the one declared last before the offset `at` (without it: the only one)."""
        e = unwrap(expression)
        while e.startswith('(') and closing(e, 0) == len(e) - 1:
            e = unwrap(e[1:-1])
        if e.startswith('{') and closing(e, 0) == len(e) - 1:
            return [v for element in split_top(e[1:-1]) for v in self.expression_values(path, element, names)]
        branches = conditional_branches(e)
        if branches:
            return [v for branch in branches for v in self.expression_values(path, branch, names, tables, at)]
        if e.startswith('-'):
            return self.expression_values(path, e[1:], names, tables, at)
        if re.fullmatch(r'\d+', e):
            return [('value', int(e))]
        if re.fullmatch(r'k[A-Z]\w*(\s*\[[^\]]*\])*', e):
            return [('value', v) for v in self.constant(path, e)]
        if names and e in names:
            return [('param', names[e])]
        code = self.sources[path].code
        member = re.fullmatch(r'(k[A-Z]\w*)\s*\[[^\]]*\]\s*\.\s*(\w+)', e)
        if member:
            return self.table_column(path, member.group(1), member.group(2)) if tables else []
        element = re.fullmatch(r'([A-Za-z_]\w*)\s*\[[^\]]*\]', e)
        if element:
            declared = self.local(code, at, r'\b(?:const|constexpr)\s+(?:int16_t|uint16_t|int)\s+' + element.group(1) +
                                  r'\s*\[[^\]]*\]\s*=\s*(\{[^{};]*\})\s*;')
        elif re.fullmatch(r'[A-Za-z_]\w*', e):
            declared = self.local(code, at, r'\b(?:const|constexpr)\s+(?:int16_t|uint16_t|int|auto)\s+' + e +
                                  r'\s*=\s*([^;{}]+);|\bfor\s*\(\s*(?:const\s+)?[\w:<>]+\s*&?\s*' + e +
                                  r'\s*:\s*(\{[^{}]*\})\s*\)')
        else:
            declared = None
        return self.expression_values(path, declared, names) if declared else []

    @staticmethod
    def local(code, at, pattern):
        """What the last declaration matching pattern (its first group that matched) before
        the offset `at` gives a local name; without `at`, the only one in the file."""
        found = [next(g for g in m.groups() if g is not None) for m in re.finditer(pattern, code)
                 if at is None or m.start() < at]
        if at is None and len(found) != 1:
            return None
        return found[-1] if found else None

    def table_column(self, path, name, member):
        """('value', n) of the member of each row of the constant table `name` of the file, in
        the order of the rows; nothing unless each row gives one number."""
        code = self.sources[path].code
        start = re.search(r'\b' + name + r'\s*\[[^\]]*\]\s*=\s*\{', code)
        if not start:
            return []
        before = code[:start.start()]
        own = re.search(r'struct\s*\{([^{}]*)\}\s*$', before)
        if own:
            fields = struct_members(own.group(1))
        else:
            kind = re.search(r'(\w+)\s+(?:const\s+)?$', before)
            fields = dict(self.visible_structs(path)).get(kind.group(1), []) if kind else []
        names = [n for n, _ in fields]
        if member not in names:
            return []
        column = names.index(member)
        table = code[start.end() - 1:closing(code, start.end() - 1) + 1]
        values = []
        for row in table_rows(table):
            found = self.expression_values(path, row[column]) if column < len(row) else []
            if len(found) != 1:
                return []
            values += found
        return values

    def length_argument(self, args, index, routine):
        """The argument given for parameter index, or the routine's default for it."""
        if index < len(args):
            return args[index]
        if routine is not None and index < len(routine.defaults):
            return routine.defaults[index]
        return None

    def find_message_lengths(self):
        """Marks, until nothing changes, the lengths each routine reads its message
        parameters with: a length parameter it hands on, or a length fixed inside it."""
        changed = True
        while changed:
            changed = False
            for path, source in self.sources.items():
                for f in source.functions:
                    if not f.messages:
                        continue
                    numbers = {n: i for i, (n, kind) in enumerate(f.params) if kind == 'number'}
                    # A loop over a list of message numbers reads each of them.
                    lists = {n: i for i, (n, kind) in enumerate(f.params) if kind == 'list'}
                    for element, listed in LOOP.findall(f.body):
                        if listed in lists:
                            numbers[element] = lists[listed]
                    if f.calls is None:
                        f.calls = list(source.calls(f.body))
                    for name, args, _ in f.calls:
                        for lengths, routine in self.readers_seen(path, name, len(args)):
                            for i, specs in lengths.items():
                                if i >= len(args) or unwrap(args[i]) not in numbers:
                                    continue
                                mine = f.lengths.setdefault(numbers[unwrap(args[i])], set())
                                for spec in specs:
                                    found = [spec] if spec[0] == 'value' else []
                                    if spec[0] == 'param':
                                        argument = self.length_argument(args, spec[1], routine)
                                        if argument is not None:
                                            found = self.expression_values(path, argument, numbers)
                                    for length in found:
                                        if length not in mine:
                                            mine.add(length)
                                            changed = True

    def fixed_reads(self, path, args, position, specs, routine, tables=True, at=None):
        """(number, length) of each message the call reads at `position` with a fixed length.
        A constant array (or table member) of numbers read with a constant array (or table
        member) of lengths at the same index pairs them element by element. Without tables
        (a call in a branch of a conditional, which may take some rows only), table members
        are not read."""
        numbers = [v for kind, v in self.expression_values(path, args[position], tables=tables, at=at) if kind == 'value']
        reads = set()
        for spec in specs:
            argument = None
            if spec[0] == 'value':
                lengths = [spec[1]]
            else:
                argument = self.length_argument(args, spec[1], routine)
                if argument is None:
                    continue
                lengths = [v for kind, v in self.expression_values(path, argument, tables=tables, at=at)
                           if kind == 'value']
            paired = argument is not None and same_index(args[position], argument)
            if paired and len(lengths) == len(numbers):
                reads.update(zip(numbers, lengths))
            else:
                reads.update((n, length) for n in numbers for length in lengths)
        return reads

    def part_reads(self):
        """(path, line, number, length) of every read of a message with a fixed length."""
        self.find_message_lengths()
        for path, source in self.sources.items():
            for name, args, offset in source.calls():
                for lengths, routine in self.readers_seen(path, name, len(args)):
                    for position, specs in lengths.items():
                        if position >= len(args):
                            continue
                        line = source.code.count('\n', 0, offset) + 1
                        statement = source.code[max(source.code.rfind(c, 0, offset) for c in ';{}') + 1:offset]
                        tables = '?' not in statement
                        for number, length in sorted(self.fixed_reads(path, args, position, specs, routine, tables,
                                                                      offset)):
                            yield path, line, number, length

    def short_string_assignments(self):
        """(path, line, member, N, number, length) of every message read with a fixed or a
        whole length and assigned to a ShortString<N> member (one width among the members of
        that name that the file sees)."""
        for path, source in self.sources.items():
            widths = {}
            for p in self.visible[path]:
                for member, n in self.sources[p].short_strings.items():
                    widths.setdefault(member, set()).update(n)
            for m in MEMBER_ASSIGNMENT.finditer(source.code):
                member, name = m.group(1), m.group(2)
                if len(widths.get(member, ())) != 1:
                    continue
                end = closing(source.code, m.end() - 1)
                if not re.match(r'\s*;', source.code[end + 1:]):
                    continue
                args = split_top(source.code[m.end():end])
                line = source.code.count('\n', 0, m.start()) + 1
                for lengths, routine in self.readers_seen(path, name, len(args)):
                    for position, specs in lengths.items():
                        if position < len(args):
                            for number, length in sorted(self.fixed_reads(path, args, position, specs, routine)):
                                yield path, line, member, next(iter(widths[member])), number, length


def struct_members(body):
    """(name, integral) of each member a struct's body declares."""
    members = []
    for declaration in body.split(';'):
        # "float maximum = 0, minimum = 0" declares two members: defaults go, names stay.
        declarators = [re.sub(r'=.*', '', d, flags=re.S).strip() for d in split_top(declaration, '(<[{')]
        if not declarators or '(' in declarators[0]:
            continue
        words = re.findall(r'[A-Za-z_]\w*|[*&]', declarators[0])
        if len(words) < 2:
            continue
        integral = words[-2] in INTEGRAL
        for member in [words[-1]] + [re.sub(r'[*&\s]', '', d) for d in declarators[1:]]:
            members.append((member, integral))
    return members


def table_rows(table):
    """The top-level rows of a table's initializer ("{ {..}, {..} }"), each split in its values."""
    rows = []
    for row in re.finditer(r'\{', table[1:]):
        start = row.start() + 1
        if table.count('{', 0, start) - table.count('}', 0, start) == 1:
            rows.append(split_top(table[start + 1:closing(table, start)]))
    return rows


def conditional_branches(expression):
    """The two branches of `c ? a : b` (none for another expression)."""
    depth, question = 0, None
    for i, c in enumerate(expression):
        if c in '([{':
            depth += 1
        elif c in ')]}':
            depth -= 1
        elif depth == 0 and c == '?' and question is None:
            question = i
        elif depth == 0 and c == ':' and question is not None and expression[i - 1:i + 1] != '::' \
                and expression[i:i + 2] != '::':
            return [expression[question + 1:i].strip(), expression[i + 1:].strip()]
    return []


def row_index(argument):
    """The indexes of an element of a constant array before its last literal one (the
    column): "i" for kItems[i] and for kMessages[i][0]."""
    m = re.fullmatch(r'-?\s*k\w+\s*((?:\[[^\]]*\]\s*)+)(?:\.\s*\w+)?', unwrap(argument).strip())
    if not m:
        return None
    indexes = [i.strip() for i in re.findall(r'\[([^\]]*)\]', m.group(1))]
    if len(indexes) > 1 and indexes[-1].isdigit():
        indexes = indexes[:-1]
    return None if all(i.isdigit() for i in indexes) else indexes


def same_index(a, b):
    """True when both are elements of constant arrays at the same row that is not a literal."""
    return row_index(a) is not None and row_index(a) == row_index(b)


# ---- The text files -----------------------------------------------------------------------

def message_texts(path):
    texts = {}
    with open(path, encoding='utf-8') as f:
        for line in f:
            m = MESSAGE_LINE.match(line.rstrip('\n'))
            if m:
                texts[int(m.group(1))] = m.group(2)
    return texts


def menu_lines(path):
    """(line number, block, caption) of every menu line with a caption."""
    block = None
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            if line.startswith('#'):
                continue
            if line.startswith('['):
                block = int(re.match(r'\[(\d+)\]', line).group(1))
                continue
            caption = line.split('|')[0].strip()
            if caption and caption != '-':
                yield number, block, caption


def help_topics(path):
    """The topic numbers of a help source ("#", the number in four characters, a blank)."""
    topics = set()
    with open(path, encoding='utf-8') as f:
        for line in f:
            m = re.match(r'#([ \d]{4}) ', line)
            if m and m.group(1).strip().isdigit():
                topics.add(int(m.group(1)))
    return topics


def help_lines(path):
    """(line number, text) of the lines of a help source that the help shows (remarks
    "//" left out)."""
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if line and not line.startswith('//'):
                yield number, line


def menu_commands(path):
    """{code: (line number, caption)} of the lines of every block of the menu file; the
    first line that carries a code names it."""
    commands, block = {}, None
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            if line.startswith('#'):
                continue
            if line.startswith('['):
                block = int(re.match(r'\[(\d+)\]', line).group(1))
                continue
            fields = [field.strip() for field in line.split('|')]
            if block is not None and len(fields) >= 3 and fields[2].isdigit() and int(fields[2]) > 0:
                commands.setdefault(int(fields[2]), (number, fields[0]))
    return commands


def known_missing_topics(path):
    """{code: line number} of the list of menu codes still without their help topics."""
    known = {}
    if os.path.exists(path):
        with open(path, encoding='utf-8') as f:
            for number, line in enumerate(f, 1):
                line = line.split('#', 1)[0].strip()
                if line:
                    known[int(line.split()[0])] = number
    return known


def literals_in_other_language(root):
    """(path, line, literal) of the string literals with a German word in SOURCES_IN_MESSAGES."""
    for path in SOURCES_IN_MESSAGES:
        with open(os.path.join(root, path), encoding='latin-1') as f:
            text = f.read()
        for m in re.finditer(r'"((?:\\.|[^"\\\n])*)"', strip_comments(text)):
            literal = m.group(1)
            line_start = text[text.rfind('\n', 0, m.start()) + 1:m.start()]
            if not literal or PICTURE_NAME.match(literal) or line_start.lstrip().startswith('#include'):
                continue
            shown = literal.replace('\\x94', 'ö').replace('\\x84', 'ä').replace('\\x81', 'ü')
            if GERMAN_WORDS.search(NAMES.sub('', shown)):
                yield path, text.count('\n', 0, m.start()) + 1, literal


EMPTY_READ = re.compile(r'\bGetMessageText(?:Spaced)?\((?:[^()]|\([^()]*\))*?,\s*0\s*\)')


def empty_message_reads(root):
    """(path, line) of the calls that read a message with the length 0."""
    for path in sorted(glob.glob(os.path.join(root, 'src', '**', '*.cpp'), recursive=True)):
        with open(path, encoding='latin-1') as f:
            text = strip_comments(f.read())
        for m in EMPTY_READ.finditer(text):
            yield os.path.relpath(path, root), text.count('\n', 0, m.start()) + 1


def strip_comments(text):
    """The text with every comment blanked (same length), literals kept."""
    def blank(m):
        return m.group(0) if m.group(0).startswith('"') or m.group(0).startswith("'") else ' ' * len(m.group(0))
    return LITERAL_OR_COMMENT.sub(blank, text)


def drawn_icon_names(root):
    """The upper-case names (without "_") of the command icons that no text picture holds."""
    with open(os.path.join(root, 'src', 'core', 'CommandIcons.cpp'), encoding='latin-1') as f:
        names = {m.group(1).lstrip('_').upper() for m in ICON_ENTRY.finditer(f.read())}
    held = set()
    for folder in ('Resourc0', 'Resourc1'):
        for path in glob.glob(os.path.join(root, 'data', 'bitmaps', folder, '*.BMP.*')):
            held.add(os.path.basename(path).rsplit('.BMP.', 1)[0].upper())
    return names - held


def icon_letters(path):
    """{name: (line number, letters)} of a letters list; none when there is no list."""
    letters = {}
    if not os.path.exists(path):
        return letters
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            fields = line.split()
            if len(fields) == 2 and not line.startswith('#'):
                letters[fields[0].upper()] = (number, fields[1])
    return letters


def starter_name_findings(root, messages):
    """Findings for the starter tools whose names the message files do not carry."""
    with open(os.path.join(root, 'data', 'tools', 'StartWerkz.txt'), encoding='utf-8') as f:
        names = [line.split(':', 1)[1].split('|')[0].strip() for line in f if line.startswith('tool:')]
    with open(os.path.join(root, 'src', 'tooltable', 'ToolLibrary.cpp'), encoding='latin-1') as f:
        m = re.search(r'\bkMsgFirstStarterName\s*=\s*(\d+)', f.read())
    if not m:
        return [f'the {len(names)} starter tools of data/tools/StartWerkz.txt have no names in the message files '
                f'(kMsgFirstStarterName in src/tooltable/ToolLibrary.cpp)']
    findings = []
    for row, name in enumerate(names):
        number = int(m.group(1)) + row
        if messages['de'].get(number) != name:
            findings.append(f'starter tool {row} "{name}" of data/tools/StartWerkz.txt is not message {number} '
                            f'of data/messages/de.txt')
    return findings


def cut_message_findings(program, messages):
    """The reads that show a message cut short: read with a fixed length shorter than its
    text (trailing blanks removed) in German or in English, or read into a ShortString member
    that keeps fewer characters than the text has."""
    def texts(number):
        return [messages[lang].get(number, '').rstrip(' ') for lang in ('de', 'en')]

    def shown(number, length):
        return ' / '.join(f'{lang} "{text[:length]}" of "{text}"' for lang, text in zip(('de', 'en'), texts(number)))

    # Of the lengths a read may take (a conditional), the longest that cuts the text.
    cutting = {}
    for path, line, number, length in program.part_reads():
        if (path, number, length) in DELIBERATE_PART_READS or number not in messages['de']:
            continue
        if any(length < len(text) for text in texts(number)):
            cutting[(path, line, number)] = max(length, cutting.get((path, line, number), 0))
    findings = []
    for (path, line, number), length in sorted(cutting.items()):
        findings.append(f'{path}:{line}: message {number} read with the length {length} shows {shown(number, length)}: '
                        f'read it whole (-39) and give it the room it needs')
    for path, line, member, width, number, length in sorted(set(program.short_string_assignments())):
        kept = min(width, length)
        if number in messages['de'] and kept < length and any(kept < len(text) for text in texts(number)):
            findings.append(f'{path}:{line}: message {number} read into {member} (ShortString<{width}>) shows '
                            f'{shown(number, kept)}: give the field the room of the text')
    return findings


def main(root):
    findings = []
    messages = {lang: message_texts(os.path.join(root, 'data', 'messages', lang + '.txt')) for lang in ('de', 'en')}
    program = Program(root)
    used = program.used_messages()
    for number in sorted(used):
        for lang in ('de', 'en'):
            if not messages[lang].get(number, '').strip():
                path, line, how = used[number]
                findings.append(f'message {number} ({how}, {path}:{line}) has no text in data/messages/{lang}.txt')
    for lang, telltale in (('en', GERMAN_WORDS), ('de', ENGLISH_WORDS)):
        for number, text in sorted(messages[lang].items()):
            if len(text) > MESSAGE_WIDTH:
                findings.append(f'data/messages/{lang}.txt: message {number} is longer than {MESSAGE_WIDTH} characters')
            if telltale.search(NAMES.sub('', text)):
                findings.append(f'data/messages/{lang}.txt: message {number} "{text}" is in the other language')
        for number, block, caption in menu_lines(os.path.join(root, 'data', 'menus', lang + '.txt')):
            width = MENU_BAR_WIDTH if block == 0 else MENU_CAPTION_WIDTH
            if len(caption) > width:
                findings.append(f'data/menus/{lang}.txt line {number}: "{caption}" is longer than {width} characters')
            if telltale.search(NAMES.sub('', caption)):
                findings.append(f'data/menus/{lang}.txt line {number}: "{caption}" is in the other language')
        for number, line in help_lines(os.path.join(root, 'data', 'help', lang + '.txt')):
            if telltale.search(NAMES.sub('', line)):
                findings.append(f'data/help/{lang}.txt line {number}: "{line}" is in the other language')
    for path, line, literal in literals_in_other_language(root):
        findings.append(f'{path}:{line}: "{literal}" is shown as it is in every language: '
                        f'take it from the message files')
    for path, line in empty_message_reads(root):
        findings.append(f'{path}:{line}: a message read with the length 0 shows an empty text: give -39')
    cuts = cut_message_findings(program, messages)
    findings += cuts
    letters_path = os.path.join(root, 'data', 'bitmaps', 'letters-en.txt')
    letters = icon_letters(letters_path)
    for name in sorted(drawn_icon_names(root)):
        if name not in letters:
            findings.append(f'button picture {name} has no English letters in data/bitmaps/letters-en.txt')
        elif letters[name][1] in GERMAN_LETTERS:
            findings.append(f'data/bitmaps/letters-en.txt line {letters[name][0]}: {name} shows the German '
                            f'letters {letters[name][1]}')
    findings += starter_name_findings(root, messages)
    commands = menu_commands(os.path.join(root, 'data', 'menus', 'de.txt'))
    for code in menu_commands(os.path.join(root, 'data', 'menus', 'en.txt')):
        commands.setdefault(code, (0, '(English menu only)'))
    known_path = os.path.join(root, 'tools', 'help-topics-missing.txt')
    known = known_missing_topics(known_path)
    topics = {lang: help_topics(os.path.join(root, 'data', 'help', lang + '.txt')) for lang in ('de', 'en')}
    still_missing = 0
    for code, (number, caption) in sorted(commands.items()):
        missing = [lang for lang in ('de', 'en') if code not in topics[lang]]
        if missing and code in known:
            still_missing += 1
        elif missing:
            for lang in missing:
                findings.append(f'menu line {code} ("{caption}", data/menus/de.txt line {number}) has no topic '
                                f'in data/help/{lang}.txt')
        elif code in known:
            findings.append(f'tools/help-topics-missing.txt line {known[code]}: {code} has its topics now: '
                            f'take it off the list')
    for code, number in sorted(known.items()):
        if code not in commands:
            findings.append(f'tools/help-topics-missing.txt line {number}: no menu line carries {code}: '
                            f'take it off the list')
    for finding in findings:
        print(finding)
    print(f'{len(cuts)} reads of a message cut short')
    print(f'{still_missing} menu codes still without their help topics (tools/help-topics-missing.txt)')
    return 1 if findings else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else '.'))
