#!/usr/bin/env python3
"""Writes the broken Type 1 fonts of the Type 1 reader (fuzz_type1.cpp, Type1BrokenFontsTest).

    fuzz/make_type1_fixtures.py tests/fixtures/broken/type1

Each font is a ".PFB" with its 0x80 segment headers, encrypted with the Type 1 keys, holding
one fault: a subroutine that calls itself, a charstring length past the end of the file,
300 glyphs without a code, no "eexec", no "/CharStrings ", a segment length past the end.
The expected errors are in expected.txt beside them. The fonts come out the same on every run.
"""
import os
import struct
import sys

OPS = {'hsbw': [13], 'rmoveto': [21], 'rlineto': [5], 'closepath': [9], 'endchar': [14],
       'callsubr': [10], 'return': [11]}


def encrypt(plain, r):
    out = bytearray()
    for p in plain:
        c = p ^ (r >> 8)
        r = ((c + r) * 52845 + 22719) & 0xFFFF
        out.append(c)
    return bytes(out)


def charstring(text):
    out = bytearray()
    for tok in text.split():
        if tok in OPS:
            out += bytes(OPS[tok])
        else:
            v = int(tok)
            assert -107 <= v <= 107
            out.append(v + 139)
    return bytes(out)


def pfb(subrs, glyphs, eexec=True, charstrings=True, past_end=False):
    def enc(cs):
        return encrypt(b'\0\0\0\0' + cs, 4330)
    t = bytearray(b'xxxxdup /Private 8 dict dup begin\n/RD{string currentfile exch readstring pop}executeonly def\n')
    t += b'/Subrs %d array\n' % len(subrs)
    for i, s in enumerate(subrs):
        t += b'dup %d %d RD ' % (i, len(s) + 4) + enc(s) + b' NP\n'
    t += b'noaccess def\nend\n'
    if charstrings:
        t += b'/CharStrings %d dict dup begin\n' % len(glyphs)
    for i, (name, cs) in enumerate(glyphs):
        n = len(cs) + 4 + (100000 if past_end and i == len(glyphs) - 1 else 0)
        t += b'/' + name.encode() + b' %d RD ' % n + enc(cs) + b' ND\n'
    t += b'end\nend\nmark currentfile closefile\n'
    head = b'%!PS-AdobeFont-1.0: Broken 001\n/FontName /Broken def\ncurrentfile ' + (b'eexec' if eexec else b'') + b'\n'
    body = encrypt(bytes(t), 55665)
    tail = b'0' * 512 + b'\ncleartomark\n'
    out = bytearray()
    for kind, data in ((1, head), (2, body), (1, tail)):
        out += bytes([0x80, kind]) + struct.pack('<I', len(data)) + data
    return bytes(out + b'\x80\x03')


def main(folder):
    os.makedirs(folder, exist_ok=True)
    plain = [charstring('return')] * 4
    square = charstring('0 50 hsbw 0 0 rmoveto 100 0 rlineto 0 100 rlineto closepath endchar')
    fonts = {
        'self_calling_subr.PFB': pfb(plain + [charstring('4 callsubr return')],
                                     [('A', charstring('0 50 hsbw 4 callsubr endchar'))]),
        'length_past_file.PFB': pfb(plain, [('A', square), ('B', square)], past_end=True),
        'uncoded_300.PFB': pfb(plain, [('g%d' % i, square) for i in range(300)]),
        'no_eexec.PFB': pfb(plain, [('A', square)], eexec=False),
        'no_charstrings.PFB': pfb(plain, [('A', square)], charstrings=False),
    }
    cut = bytearray(fonts['no_eexec.PFB'])
    cut[2:6] = struct.pack('<I', 0x7FFFFFF0)
    fonts['segment_past_file.PFB'] = bytes(cut)
    for name, data in fonts.items():
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main(sys.argv[1])
