#!/usr/bin/env python3
"""Writes the machine record files (".PAM") of the record-file reader (fuzz_pam.cpp,
MachineRecordFileTest).

    fuzz/make_pam_fixtures.py tests/fixtures/broken/pam

good.PAM is a usable LANG MCG record of 4075 bytes; every other file holds one fault: a
size one byte off or nothing at all, or one value the drivers and pages use as an index,
a count or a divisor out of its range. Whether each is taken is in expected.txt beside
them. The files come out the same on every run.
"""
import os
import struct
import sys

SIZE = 4075
# Byte offsets in the record.
MACHINE_TYPE = 0
LENGTH_UNIT_FACTOR = 5
ISO_DIALECT = 9
STEPS_PER_TURN = 281
TRAVEL_X = 303
STEP_X = 319
PORT = 369
BAUD = 370
PARITY = 374
STOP_BITS = 375
BYTE_SIZE = 376
TOOL_LENGTH_MODE = 395
REFERENCE_TOOL = 429
CURRENT_ZERO_POINT = 2853
COPIES_X = 3903
COPIES_Y = 3905


def good():
    r = bytearray(SIZE)
    r[MACHINE_TYPE] = 2
    struct.pack_into('<f', r, LENGTH_UNIT_FACTOR, 1.0)
    struct.pack_into('<h', r, STEPS_PER_TURN, 6400)
    struct.pack_into('<4f', r, TRAVEL_X, 300.0, 200.0, 100.0, 360.0)
    struct.pack_into('<4f', r, STEP_X, 0.01, 0.01, 0.01, 0.01)
    r[PORT] = 1
    struct.pack_into('<i', r, BAUD, 9600)
    r[PARITY] = ord('N')
    r[STOP_BITS] = 1
    r[BYTE_SIZE] = 8
    r[TOOL_LENGTH_MODE] = 3
    struct.pack_into('<h', r, REFERENCE_TOOL, 1)
    r[CURRENT_ZERO_POINT] = 1
    struct.pack_into('<h', r, COPIES_X, 1)
    struct.pack_into('<h', r, COPIES_Y, 1)
    return r


def with_byte(offset, value):
    r = good()
    r[offset] = value
    return r


def with_pack(fmt, offset, value):
    r = good()
    struct.pack_into(fmt, r, offset, value)
    return r


FILES = {
    'good.PAM': good(),
    'size_4074.PAM': good()[:-1],
    'size_4076.PAM': good() + b'\0',
    'empty.PAM': b'',
    'type_11.PAM': with_byte(MACHINE_TYPE, 11),
    'zero_point_0.PAM': with_byte(CURRENT_ZERO_POINT, 0),
    'zero_point_200.PAM': with_byte(CURRENT_ZERO_POINT, 200),
    'step_y_zero.PAM': with_pack('<f', STEP_X + 4, 0.0),
    'step_z_nan.PAM': with_pack('<f', STEP_X + 8, float('nan')),
    'step_a_negative.PAM': with_pack('<f', STEP_X + 12, -0.01),
    'length_factor_inf.PAM': with_pack('<f', LENGTH_UNIT_FACTOR, float('inf')),
    'port_5.PAM': with_byte(PORT, 5),
    'byte_size_6.PAM': with_byte(BYTE_SIZE, 6),
    'parity_m.PAM': with_byte(PARITY, ord('M')),
    'tool_length_mode_4.PAM': with_byte(TOOL_LENGTH_MODE, 4),
    'reference_tool_100.PAM': with_pack('<h', REFERENCE_TOOL, 100),
    'iso_dialect_15.PAM': with_pack('<h', ISO_DIALECT, 15),
    'copies_x_0.PAM': with_pack('<h', COPIES_X, 0),
    'steps_per_turn_199.PAM': with_pack('<h', STEPS_PER_TURN, 199),
}


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, data in FILES.items():
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(bytes(data))


if __name__ == '__main__':
    main()
