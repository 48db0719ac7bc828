#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the seed corpus of every fuzz target, one folder per target.

    tools/gen_fuzz_corpus.py OUTPUT_DIR

Everything is made here from small readable sources: patch scripts, user
catalogues, MZ files, LZEXE-packed files (literal-only compressed data behind
the decompressor bytes that src/image/lzexe.cpp recognises), PNG files and
name/pattern pairs. The fuzz targets describe the input form each expects.
"""

import os
import re
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def mz(image, relocations=(), header_paragraphs=None, extra=b"", ip=0, cs=0):
    """A plain MZ file: header, relocation table, image, extra data."""
    table = b"".join(struct.pack("<HH", off, seg) for off, seg in relocations)
    if header_paragraphs is None:
        header_paragraphs = (0x1C + len(table) + 15) // 16
    header_bytes = header_paragraphs * 16
    size = header_bytes + len(image)
    header = struct.pack("<2sHHHHHHHHHHHHH", b"MZ", size % 512, (size + 511) // 512, len(relocations),
                         header_paragraphs, 0x10, 0xFFFF, 0, 0x100, 0, ip, cs, 0x1C, 0)
    body = (header + table).ljust(header_bytes, b"\0")
    return body + bytes(image) + extra


def pattern(size, seed=3):
    return bytes((i * 7 + seed) & 0xFF for i in range(size))


def lzexe_signatures():
    """The three decompressor byte strings, as the unpacker knows them."""
    source = open(os.path.join(ROOT, "src", "image", "lzexe.cpp"), encoding="utf-8").read()
    block = source[source.index("LzexeSignatures = {{"):]
    blocks = re.findall(r"\{\{([^{}]*)\}\}", block)[:3]
    return [bytes(int(h, 16) for h in re.findall(r"0x([0-9A-Fa-f]{2})", b)) for b in blocks]


def lzexe_data(image, marks_every=0):
    """Literal-only compressed data: bit words read the moment the sixteenth
    bit of the previous one is taken, data bytes in between, then the end."""
    out = bytearray(b"\0\0")
    state = {"word": 0, "bit": 0}

    def bit(value):
        if value:
            out[state["word"] + state["bit"] // 8] |= 1 << (state["bit"] % 8)
        state["bit"] += 1
        if state["bit"] == 16:
            state["word"] = len(out)
            state["bit"] = 0
            out.extend(b"\0\0")

    for i, byte in enumerate(image):
        if marks_every and i and i % marks_every == 0:
            bit(0), bit(1)
            out.extend(b"\0\0\x01")  # a segment mark
        bit(1)
        out.append(byte)
    bit(0), bit(1)
    out.extend(b"\0\0\0")  # the end
    return bytes(out)


def lzexe(image, version, relocations=(), marks_every=0):
    """An LZEXE file of the version (0 = 0.90, 1 = 0.91, 2 = 1.00)."""
    data = lzexe_data(image, marks_every)
    data += b"\0" * (-len(data) % 16)
    stub_at = 0x20 + len(data)
    if version == 0:
        groups = {}
        for linear in relocations:
            groups.setdefault(linear >> 16, []).append(linear & 0xFFFF)
        table = b"".join(struct.pack("<H", len(groups.get(g, []))) +
                         b"".join(struct.pack("<H", o) for o in groups.get(g, [])) for g in range(16))
        table_at = 0x19D
    else:
        table = bytearray()
        last = 0
        for linear in sorted(relocations):
            step = linear - last
            table += bytes([step]) if 0 < step < 256 else b"\0" + struct.pack("<H", step)
            last = linear
        table += b"\0\x01\0"
        table_at = 0x158
    stub_ip = 0x10
    paragraphs_back = (stub_at - 0x20) // 16
    stub = struct.pack("<8H", 0, 0, 0x100, 0, paragraphs_back, 0x20, 0x1A0, 0)
    stub = stub.ljust(stub_ip, b"\0") + lzexe_signatures()[version]
    stub = stub.ljust(table_at, b"\0") + bytes(table)
    size = stub_at + len(stub)
    magic = b"LZ09" if version == 0 else b"LZ91"
    header = struct.pack("<2sHHHHHHHHHHHHH", b"MZ", size % 512, (size + 511) // 512, 0, 2, 0x200, 0xFFFF,
                         paragraphs_back, 0x200, 0, stub_ip, paragraphs_back, 0x1C, 0) + magic
    return header + data + stub


def png(width, height, color_type=6, depth=8):
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[color_type]
    row = bytes((x * 31) & 0xFF for x in range(width * channels * depth // 8))
    raw = b"".join(b"\0" + row for _ in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, 0))
    if color_type == 3:
        out += chunk(b"PLTE", bytes(range(48)))
    return out + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


SCRIPTS = [
    b"%MAKEFILE A.BIN 64\n%PATCH 0 1 $2 $1234W $12345678L \"ab\\tc\" -1\n%PATCH 2 $FF\n%DUMP D.BIN 0 8\n%END\n",
    b"%FILE DATA.BIN 300\n%PATCHFILE 10 DATA.BIN 5 20\n%PATCH $0 \"x\"\n%END\n",
    b"%FILE data.bin -1\n%PATCH 299 1 2\n%ABORT\n",
    b"%EXEFILE GAME.EXE 2048\n%PATCH $10 $0800RW $1234RL\n%NEWPARAS 2\n%NOMSG\n%DUMPBASE $800\n%DUMP D.BIN\n%END\n",
    b"%EXEFILE GAME*.EXE -1\n%PATCH 0 1\n%VERSION 1.4\n%PATCH 1 2\n%VERSION ALL\n",
    b"%EXT CK4\n%VERSION 1.4\n%LEVEL.NAME 1 Border\n%LEVEL.ENTRY 1 Keen\n enters\n%EGAHEAD DATA.BIN\n%GAMEMAPS M.CK4\n%END\n",
    b"# comment\nunknown words %PATCH \"unterminated\n%END",
    b"%MAKEFILE \"a b.bin\" $10\n%PATCH 0x2 0X3 %101 -1 $\n%LEVEL.HINT 2 text\n",
]

CATALOGUES = [
    b"[FZ]\nexefile = GAME.EXE\nknown versions = 2\nversion[0] = 1\nversion[1] = 2\n"
    b"[FZ::1]\nexesize = 2048\nmultistring hints = 1\nhint[0].lines = 2\nhint[0].offset[0] = $10\n"
    b"hint[0].maxsize[0] = 6\nhint[0].offset[1] = $20\nhint[0].maxsize[1] = 6\nname.offset[0] = $40\n"
    b"name.maxsize[0] = 8\negahead.offset = $80\negahead.maxsize = 32\negahead.altsize = 30\n"
    b"gamemaps.offset = $100\ngamemaps.maxsize = 12\nmaphead.offset = $200\nmaphead.maxsize = 16\n"
    b"tileinfo.maxsize = 16\n[FZ::2]\nexesize = 1500\n",
    b"[CK4]\nexefile = GAME.EXE\n[CK4::1.4]\nexesize = 2048\negahead is filename = 1\negahead.offset = 4\n"
    b"egahead.maxsize = 13\n",
    b"[ck1::1.1]\nhint[2].lines = $7FFFFFFF\n[CK1]\nexefile=GAME.EXE\n",
    b"; only comments\n[\n=\nkey = value\n",
]

SCRIPT_FOR_CATALOGUE = [
    b"%EXT FZ\n%VERSION 1\n%LEVEL.HINT 0 one\n two\n%LEVEL.NAME 0 Hi\n%EGAHEAD DATA.BIN\n%GAMEMAPS M.X\n"
    b"%WHOLEMAPHEAD DATA.BIN\n%CKMHEAD.OBJ DATA.BIN\n%END\n",
    b"%EXT CK4\n%EGAHEAD E.CK4\n%LEVEL.NAME 1 x\n%END\n",
    b"%EXT CK1\n%LEVEL.HINT 2 x\n",
]

WILDCARDS = [b"KEEN4E.EXE\0KEEN4*.EXE", b"game.exe\0G?ME.*", b"a\0*", b"\0", b"abc\0*A*B*C*", b"x*y\0x\\*y"]


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    base = sys.argv[1]
    game = mz(pattern(2048), [(0x10, 0), (0x20, 1)])
    for i, script in enumerate(SCRIPTS):
        write(os.path.join(base, "script_fuzzer"), "script%d" % i, script)
    for i, catalogue in enumerate(CATALOGUES):
        write(os.path.join(base, "catalogue_fuzzer"), "catalogue%d" % i, catalogue)
        for j, script in enumerate(SCRIPT_FOR_CATALOGUE + SCRIPTS[:2]):
            write(os.path.join(base, "script_ini_fuzzer"), "run%d_%d" % (i, j), catalogue + b"\0" + script)
    for i, pair in enumerate(WILDCARDS):
        write(os.path.join(base, "wildcard_fuzzer"), "pair%d" % i, pair)

    executables = [
        game,
        mz(pattern(512), header_paragraphs=4, extra=b"overlay"),
        mz(pattern(100), [(0x1, 0), (0x2, 0), (0xFFFF, 0xFFFF)], ip=4, cs=1),
        mz(b""),
    ]
    packed = [lzexe(pattern(300), 0, [0x10, 0x10020]), lzexe(pattern(700), 1, [4, 300, 0x2000], 0x100),
              lzexe(pattern(64), 2)]
    for i, exe in enumerate(executables):
        write(os.path.join(base, "mz_fuzzer"), "mz%d" % i, exe)
        write(os.path.join(base, "ext_fuzzer"), "plain%d" % i, b"\0" + exe)
    for i, exe in enumerate(packed):
        write(os.path.join(base, "lzexe_fuzzer"), "packed%d" % i, exe)
        write(os.path.join(base, "ext_fuzzer"), "stored%d" % i, b"\0" + exe)
    write(os.path.join(base, "lzexe_fuzzer"), "plain", game)
    write(os.path.join(base, "ext_fuzzer"), "image", b"\x01" + pattern(1024))
    for i, (w, h, kind, depth) in enumerate([(4, 4, 6, 8), (3, 2, 2, 8), (5, 3, 3, 4), (2, 2, 0, 16), (1, 1, 4, 8)]):
        write(os.path.join(base, "png_fuzzer"), "png%d" % i, png(w, h, kind, depth))


if __name__ == "__main__":
    main()
