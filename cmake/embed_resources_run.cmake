# SPDX-License-Identifier: GPL-3.0-or-later
# Script mode: writes OUTPUT, a C++ file with one byte array per file in INPUTS
# and a table that the stream layer searches by file name.
set(body "// Generated from resources/ at build time. Do not edit.\n#include \"platform/resources.h\"\n\nnamespace velkorn {\nnamespace {\n")
set(table "")
set(index 0)
foreach(input IN LISTS INPUTS)
  get_filename_component(name ${input} NAME)
  file(READ ${input} hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n" bytes "${bytes}")
  string(APPEND body "const unsigned char Resource${index}[] = {\n${bytes}0};\n")
  string(APPEND table "    {\"${name}\", Resource${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND body "}  // namespace\n\nconst TResource EmbeddedResources[] = {\n${table}    {nullptr, nullptr, 0},\n};\n\n}  // namespace velkorn\n")
file(WRITE ${OUTPUT} "${body}")
