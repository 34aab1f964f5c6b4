#!/usr/bin/env python3
"""Cases of tools/check_help_pages.py on a small program tree and program folder of their
own (run by ctest as HelpPageCheckCases)."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'check_help_pages.py')
# A command that opens help\Pages\Start.htm, written as the C++ source spells it.
SOURCE = 'constexpr const char* kPage = "help\\\\Pages\\\\Start.htm";\n'


class HelpPageCheckCases(unittest.TestCase):
    def run_check(self, shipped):
        """Runs the check on a tree whose source opens help/Pages/Start.htm and a program
        folder holding the files of shipped ({path: text}); (exit code, output)."""
        with tempfile.TemporaryDirectory() as root, tempfile.TemporaryDirectory() as bindir:
            os.makedirs(os.path.join(root, 'src', 'shell'))
            with open(os.path.join(root, 'src', 'shell', 'Pages.cpp'), 'w', encoding='utf-8') as f:
                f.write(SOURCE)
            for path, text in shipped.items():
                full = os.path.join(bindir, path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, 'w', encoding='utf-8') as f:
                    f.write(text)
            done = subprocess.run([sys.executable, CHECK, root, bindir], capture_output=True, text=True)
            return done.returncode, done.stdout

    def test_linked_pages_and_pictures_must_be_shipped(self):
        start = ('<a href="StartEN.htm">English</a> <a href=\'#top\'>top</a> '
                 '<a href="https://example.invalid/x.htm">web</a> <a href="mailto:a@b.invalid">mail</a>')
        cases = [
            # (files shipped, exit code, pages named as missing)
            ({'help/Pages/Start.htm': start, 'help/Pages/StartEN.htm': 'no links'}, 0, []),
            ({'help/Pages/Start.htm': start}, 1, ['help/Pages/StartEN.htm']),
            ({'help/Pages/Start.htm': start, 'help/Pages/StartEN.htm': '<img src="../Bilder/Achse.png#a">'},
             1, ['help/Bilder/Achse.png']),
            ({'help/Pages/Start.htm': start, 'help/Pages/StartEN.htm': '<img SRC = "../Bilder/Achse.png">',
              'help/Bilder/Achse.png': ''}, 0, []),
            ({}, 1, ['help/Pages/Start.htm']),
        ]
        for shipped, code, missing in cases:
            with self.subTest(shipped=sorted(shipped)):
                result, output = self.run_check(shipped)
                self.assertEqual(result, code, output)
                last = output.strip().splitlines()[-1]
                for page in missing:
                    self.assertIn(page, last)
                if not missing:
                    self.assertNotIn('NOT SHIPPED', output)

    def test_a_page_linked_twice_or_in_a_circle_is_listed_once(self):
        result, output = self.run_check({'help/Pages/Start.htm': '<a href="B.htm">b</a><a href="./B.htm">b</a>',
                                         'help/Pages/B.htm': '<a href="Start.htm">back</a>'})
        self.assertEqual(result, 0, output)
        self.assertEqual(output.count('help/Pages/B.htm'), 1, output)
        self.assertIn('help/Pages/B.htm  (linked from help/Pages/Start.htm)', output)


if __name__ == '__main__':
    unittest.main()
