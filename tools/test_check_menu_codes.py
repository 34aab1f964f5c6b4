#!/usr/bin/env python3
"""Cases of tools/check_menu_codes.py on a copy of the files it reads, with lines planted in
the menu files (run by ctest as MenuCodeCheckCases)."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

TOOLS = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(TOOLS)
CHECK = os.path.join(TOOLS, 'check_menu_codes.py')
sys.path.insert(0, TOOLS)
import check_menu_codes  # noqa: E402

FILES = ([path for path, _ in check_menu_codes.LOOP_TABLES.values()] + [check_menu_codes.SURFACE_KIND_TAIL[0]] +
         check_menu_codes.COMMAND_SWITCHES +
         [check_menu_codes.IMPORT_EXPORT_TABLE, check_menu_codes.RELIEF_PROJECTION_BLOCK[0],
          'src/core/CommandIcons.cpp', 'docs/menu-codes.md', 'data/menus/de.txt', 'data/menus/en.txt'])


def relief_projection_block():
    path, pattern = check_menu_codes.RELIEF_PROJECTION_BLOCK
    with open(os.path.join(ROOT, path), encoding='utf-8') as f:
        return int(pattern.search(f.read()).group(1))


class MenuCodeCheckCases(unittest.TestCase):
    def run_check(self, planted):
        """Runs the check on a copy of the shipped files, with the menu line of each language
        planted after the heading of a block ({block: {'de': line, 'en': line}});
        (exit code, output)."""
        with tempfile.TemporaryDirectory() as root:
            for path in FILES:
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                shutil.copy(os.path.join(ROOT, path), os.path.join(root, path))
            for block, lines in planted.items():
                for lang, line in lines.items():
                    path = os.path.join(root, 'data', 'menus', lang + '.txt')
                    with open(path, encoding='utf-8') as f:
                        text = f.read()
                    # the block's heading is its first line: the planted line follows it
                    text, n = re.subn(r'(^\[%d\][^\n]*\n[^\n]*\n)' % block, lambda m: m.group(1) + line + '\n',
                                      text, count=1, flags=re.M)
                    self.assertEqual(n, 1, f'block {block} not found in {lang}.txt')
                    with open(path, 'w', encoding='utf-8') as f:
                        f.write(text)
            done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
            return done.returncode, done.stdout

    def test_the_shipped_menus_pass(self):
        self.assertEqual(self.run_check({}), (0, ''))

    def test_a_line_the_loop_showing_the_block_does_not_run_fails(self):
        mode = relief_projection_block()
        cases = [
            # (block, planted line de / en, the loop and table named)
            (mode, ('Relief importieren| I | 1751', 'Import relief     | I | 1751'),
             f'menu block {mode} (projection loop): code 1751 has no row in kProjectionCommands'),
            (mode, ('Navigator-Seite   | N | 6002', 'Navigator page    | N | 6002'),
             f'menu block {mode} (projection loop): code 6002 has no row in kProjectionCommands'),
            (15, ('Werkzeugneigung   | K | 8729', 'Tool tilt         | T | 8729'),
             'menu block 15 (navigator loop): code 8729 has no row in kReliefNavigatorCommands'),
            (15, ('Einstellungen     | T | 15', 'Settings          | G | 15'),
             'menu block 15 (navigator loop): code 15 has no row in kReliefNavigatorCommands'),
        ]
        for block, (de, en), named in cases:
            with self.subTest(block=block, line=de):
                code, output = self.run_check({block: {'de': de, 'en': en}})
                self.assertEqual(code, 1, output)
                self.assertIn(named, output)


if __name__ == '__main__':
    unittest.main()
