#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Generate examples/demo/DEMO.EXE, the small DOS program of the bundled demo.

The program is hand-written 8086 machine code in an MZ executable. It loads
the segment of its message into DS (a segment value that DOS relocates at load
time, so the relocation table matters), prints the message with DOS function
09h and exits with function 4Ch:

    seg 0000  mov ax, SEG message   ; B8 02 00   relocated word at image offset 1
              mov ds, ax            ; 8E D8
              mov dx, OFFSET message; BA 00 00
              mov ah, 09h           ; B4 09
              int 21h               ; CD 21
              mov ax, 4C00h         ; B8 00 4C
              int 21h               ; CD 21
    seg 0002  message: "Hello from the Velkorn demo program.", CR, LF, "$"
              (64 bytes of room for a patched message)
    seg 0006  the stack: 256 bytes past the load image (MinParagraphs)

The file is written once and committed; run this script after changing it:

    python3 tools/gen_demo.py            # rewrite examples/demo/DEMO.EXE
    python3 tools/gen_demo.py --check    # fail if the file is out of date
    python3 tools/gen_demo.py -o FILE    # write somewhere else
"""

import argparse
import os
import struct
import sys

PARAGRAPH_BYTES = 16
PAGE_BYTES = 512

MESSAGE = b"Hello from the Velkorn demo program.\r\n$"
MESSAGE_SEGMENT = 2          # paragraph of the message in the load image
MESSAGE_ROOM_BYTES = 64      # bytes reserved for the message
STACK_BYTES = 256


def code():
    """The code segment and the image offsets of its relocated words."""
    seg_lo = MESSAGE_SEGMENT & 0xFF
    seg_hi = MESSAGE_SEGMENT >> 8
    program = bytes([
        0xB8, seg_lo, seg_hi,    # mov ax, SEG message   (relocated)
        0x8E, 0xD8,              # mov ds, ax
        0xBA, 0x00, 0x00,        # mov dx, 0
        0xB4, 0x09,              # mov ah, 09h: print the "$"-ended text at DS:DX
        0xCD, 0x21,              # int 21h
        0xB8, 0x00, 0x4C,        # mov ax, 4C00h: exit with status 0
        0xCD, 0x21,              # int 21h
    ])
    return program, [1]


def image():
    program, relocations = code()
    message_offset = MESSAGE_SEGMENT * PARAGRAPH_BYTES
    if len(program) > message_offset:
        sys.exit("gen_demo: the code runs into the message segment")
    if len(MESSAGE) > MESSAGE_ROOM_BYTES:
        sys.exit("gen_demo: the message does not fit its room")
    data = bytearray(message_offset + MESSAGE_ROOM_BYTES)
    data[0:len(program)] = program
    data[message_offset:message_offset + len(MESSAGE)] = MESSAGE
    return bytes(data), relocations


def executable():
    data, relocations = image()
    assert len(data) % PARAGRAPH_BYTES == 0
    header_bytes = 28 + 4 * len(relocations)
    header_paragraphs = (header_bytes + PARAGRAPH_BYTES - 1) // PARAGRAPH_BYTES
    file_bytes = header_paragraphs * PARAGRAPH_BYTES + len(data)
    stack_segment = len(data) // PARAGRAPH_BYTES
    header = struct.pack(
        "<2s13H",
        b"MZ",
        file_bytes % PAGE_BYTES,                    # bytes in the last page
        (file_bytes + PAGE_BYTES - 1) // PAGE_BYTES,  # pages
        len(relocations),
        header_paragraphs,
        STACK_BYTES // PARAGRAPH_BYTES,             # minimum extra paragraphs
        0xFFFF,                                     # maximum extra paragraphs
        stack_segment,                              # initial SS
        STACK_BYTES,                                # initial SP
        0,                                          # checksum
        0,                                          # initial IP
        0,                                          # initial CS
        28,                                         # relocation table offset
        0,                                          # overlay number
    )
    table = b"".join(struct.pack("<2H", r % PARAGRAPH_BYTES, r // PARAGRAPH_BYTES)
                     for r in relocations)
    head = header + table
    head += bytes(header_paragraphs * PARAGRAPH_BYTES - len(head))
    return head + data


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "examples", "demo", "DEMO.EXE")
    parser = argparse.ArgumentParser(description="Generate the demo DOS program.")
    parser.add_argument("-o", "--output", default=default, help="where to write the program")
    parser.add_argument("--check", action="store_true",
                        help="fail when the file differs from what this script makes")
    arguments = parser.parse_args()
    content = executable()
    if arguments.check:
        try:
            with open(arguments.output, "rb") as existing:
                if existing.read() == content:
                    return 0
        except OSError:
            pass
        print("gen_demo: %s is out of date; run tools/gen_demo.py" % arguments.output,
              file=sys.stderr)
        return 1
    with open(arguments.output, "wb") as out:
        out.write(content)
    return 0


if __name__ == "__main__":
    sys.exit(main())
