# SPDX-License-Identifier: GPL-3.0-or-later
# The Velkorn demo: a new message for DEMO.EXE, the small DOS program in this
# folder (tools/gen_demo.py makes it). From the top folder of the project:
#
#   velkorn-cli -o OUTDIR examples/demo/demo.pat
# then start OUTDIR/DEMO.EXE in DOSBox. The original program prints
# "Hello from the Velkorn demo program."; the patched one prints
# "Hello from Velkorn: this message was PATCHED."

# DEMO.EXE is looked for here and next to this script. A size of -1 accepts
# any size, and Velkorn warns that it did not check it.
%EXEFILE DEMO.EXE -1

# The message starts the program's data segment, paragraph 2 of the load
# image, so offset $20. DOS function 9 prints up to the "$"; 13 10 is a line
# break. The data segment has room for 64 bytes.
%PATCH $20 "Hello from Velkorn: this message was patched." 13 10 "$"

# A second patch over part of the first: Velkorn warns about every byte that
# gets a different value a second time, and the overlap check at the end names
# the patch that was overwritten.
%PATCH $45 "PATCHED"

# Two new paragraphs (32 bytes) in front of the load image. Code, message and
# stack all move up; the segment value that the program loads into DS is in
# the relocation table, so Velkorn raises it by 2 and DOS still relocates it
# to the message's new place.
%NEWPARAS 2

# Offsets now count in the grown image: the new paragraphs are $00 to $1F.
# Nothing runs there, so they can carry a note for whoever looks at the file.
%PATCH $00 "Patched by the demo."

%END
