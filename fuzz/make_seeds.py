#!/usr/bin/env python3
"""Writes the small seed corpora of the fuzzers into fuzz/corpus/. Run from anywhere."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
MAGIC = b"****ZORBFile****"


def frame(addr, code, payload, src=0):
    body = bytes([0x10, 0x02, src, addr, len(payload) + 1, code]) + bytes(payload) + b"\x10\x03"
    x = 0
    for b in body:
        x ^= b
    return body + bytes([x])


def be16(v):
    return bytes([v >> 8, v & 0xFF])


def default_block():
    """294-byte preset block of the editor's defaults."""
    out = bytearray(b"Default Preset")
    for _ in range(2):  # InA, InB
        out += bytes([29]) + be16(99) + bytes([60, 0, 0])
        out += bytes([0]) + be16(0) + bytes([0]) + be16(300)
        for f in (41, 71, 101, 140, 170, 200, 240, 270):
            out += bytes([24]) + be16(f) + bytes([40, 0])
        out += be16(0)
    for m in (1, 2, 1, 2):  # Out1..Out4
        out += bytes([m, 0]) + be16(0) + bytes([0]) + be16(300)
        for f in (49, 101, 148, 200, 248):
            out += bytes([24]) + be16(f) + bytes([40, 0])
        out += bytes([120, 0, 0, 49]) + be16(499) + bytes([204]) + be16(0)
    out += bytes(8)  # mute and bypass bits
    assert len(out) == 294, len(out)
    return bytes(out)


def write(folder, name, data):
    path = os.path.join(HERE, "corpus", folder)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), "wb") as f:
        f.write(data)


def main():
    block = default_block()
    state = b"\xff" + block + bytes(5)  # device preset block, 300 bytes

    write("frame_decode", "get_preset_table", frame(1, 0x22, []))
    write("frame_decode", "gain", frame(1, 0x34, [0, 0, 120]))
    write("frame_decode", "ack_from_5", frame(0, 0x01, [], src=5))
    write("frame_decode", "state_chunk_0", frame(0, 0x24, [0] + list(state[0:40]), src=1))
    write("frame_decode", "delay_with_markers", frame(1, 0x38, [0, 0, 0x10, 0x03]))
    write("frame_decode", "levels", frame(0, 0x40, list(range(24)), src=1))
    write("frame_decode", "no_markers", bytes([0x10, 0x02, 0x00, 0x01, 0xFF, 0x22]))

    write("preset_file", "default.prs", block + b"\r\n")
    write("preset_file", "short.prs", block + b"\r")
    chunks = bytearray([3])  # preset number, then [length][chunk number, data]
    for k in range(8):
        data = state[40 * k : 40 * k + (40 if k < 7 else 20)]
        chunks += bytes([len(data) + 1, k]) + data
    write("preset_file", "chunks_preset_3", bytes(chunks))

    # Reply dispatch: first byte 0x30 = device 1, directory and state reads under way.
    table = [0xFF] + [0] * 31
    replies = frame(0, 0x22, table, src=1) + frame(0, 0x14, [1], src=1)
    replies += frame(0, 0x29, [0] + list(b"Bar Test State"), src=1)
    for k in range(8):
        replies += frame(0, 0x24, [k] + list(state[40 * k : 40 * k + 40]), src=1)
    write("reply_dispatch", "directory_and_state", b"\x30" + replies)
    bogus = bytes([0x10, 0x02, 0x01, 0x00, 0xFF])
    write("reply_dispatch", "bogus_header_first", b"\x30" + bogus + replies)
    write("reply_dispatch", "stray_answers", b"\x00" + frame(0, 0x10, [], src=7)
          + frame(0, 0x13, list(b"2x4 V014"), src=1) + frame(0, 0x2C, [0] * 6, src=1))

    used = b"\x01" + b"\xff" + block
    empty = b"d" * 296
    unit = MAGIC + used + b"\r\n" + (empty + b"\r\n") * 31
    assert len(unit) == 9552
    write("unit_file", "one_used.unt", unit)
    write("unit_file", "minimum.unt", unit[:9488])
    write("unit_file", "wrong_magic.unt", b"****ZORBFile***#" + unit[16:])


if __name__ == "__main__":
    main()
