#!/usr/bin/env python3
"""Checks the shipped texts (run by `make test` as the ctest case TextCheck).

  check_texts.py ROOT

Fails (exit 1, one line per finding) when
  - a message number that the code names through a constant (kMsg... = N) has no text,
    or an empty one, in data/messages/de.txt or en.txt: the user would see the bare
    number;
  - a text of the English message or menu file holds a telltale German word or an
    umlaut, or a text of the German files a telltale English word: a text left in the
    other language.
"""
import glob
import os
import re
import sys

MESSAGE_CONSTANT = re.compile(r'\b(kMsg\w*)\s*=\s*(\d+)\b')
MESSAGE_LINE = re.compile(r'(\d+)\t(.*)')
GERMAN_WORDS = re.compile(r'\b(und|nicht|oder|Datei|Werkzeug|Zeichen|Abbruch|ABBRUCH|Fehler|Bitte|'
                          r'wählen|löschen|Kontur|Punkt|Linie|Ebene|J/N)\b|[äöüÄÖÜß]')
ENGLISH_WORDS = re.compile(r'\b(the|and|Yes|Cancel|please|Please|file|File|with|from|Click|click)\b')


def message_texts(path):
    texts = {}
    with open(path, encoding='utf-8') as f:
        for line in f:
            m = MESSAGE_LINE.match(line.rstrip('\n'))
            if m:
                texts[int(m.group(1))] = m.group(2)
    return texts


def menu_captions(path):
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            if line.startswith('#') or line.startswith('['):
                continue
            caption = line.split('|')[0].strip()
            if caption and caption != '-':
                yield number, caption


def main(root):
    findings = []
    messages = {lang: message_texts(os.path.join(root, 'data', 'messages', lang + '.txt')) for lang in ('de', 'en')}
    used = {}
    for path in glob.glob(os.path.join(root, 'src', '**', '*.*'), recursive=True):
        if not path.endswith(('.cpp', '.h')):
            continue
        with open(path, encoding='utf-8', errors='replace') as f:
            for m in MESSAGE_CONSTANT.finditer(f.read()):
                used.setdefault(int(m.group(2)), (os.path.relpath(path, root), m.group(1)))
    for number in sorted(used):
        for lang in ('de', 'en'):
            if not messages[lang].get(number, '').strip():
                path, name = used[number]
                findings.append(f'message {number} ({name}, {path}) has no text in data/messages/{lang}.txt')
    for lang, telltale in (('en', GERMAN_WORDS), ('de', ENGLISH_WORDS)):
        for number, text in sorted(messages[lang].items()):
            if telltale.search(text):
                findings.append(f'data/messages/{lang}.txt: message {number} "{text}" is in the other language')
        for number, caption in menu_captions(os.path.join(root, 'data', 'menus', lang + '.txt')):
            if telltale.search(caption):
                findings.append(f'data/menus/{lang}.txt line {number}: "{caption}" is in the other language')
    for finding in findings:
        print(finding)
    return 1 if findings else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else '.'))
