#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Generate resources/patcher.ini, the executable catalogue built into Velkorn.

The catalogue is written once from the tables below and committed; the build
only embeds the committed file. Run this script after editing a table:

    python3 tools/gen_patcher_ini.py            # rewrite resources/patcher.ini
    python3 tools/gen_patcher_ini.py --check    # fail if the file is out of date
    python3 tools/gen_patcher_ini.py -o FILE    # write somewhere else

Derived values (back-to-back level text slots, hint line offsets) are computed
here rather than typed in, and cross-checked against the first-slot offsets
recorded in the release tables, so a wrong table edit stops the script instead
of producing a catalogue that points into the wrong bytes.

Text form: ASCII, CR LF line ends, keys in lower case padded to the longest
key of their section, then " = " and the value, one blank line after each
section. The reader sorts sections and keys itself, so the order here is only
chosen for a human reading the file.
"""

import argparse
import os
import sys

SEPARATOR = ";" + "=" * 78
FILENAME_COMMENT = "; maximum filename size (includes terminating 0)"

# ---------------------------------------------------------------------------
# Games and releases: extension -> (exefile pattern, [(version, exesize), ...])
# Releases are listed in identification order.
# ---------------------------------------------------------------------------

GAMES = {
    "BM1": ("BMENACE1.EXE", [("1.1", 223600), ("1.1s", 221856)]),
    "BM2": ("BMENACE2.EXE", [("1.1", 223872)]),
    "BM3": ("BMENACE3.EXE", [("1.1", 223312)]),
    "CK1": ("KEEN1*.EXE", [("1.1", 99762), ("1.31", 99972)]),
    "CK2": ("KEEN2*.EXE", [("1.0", 118114), ("1.31", 118160)]),
    "CK3": ("KEEN3*.EXE", [("1.0", 127086), ("1.31", 127104)]),
    "CK4": ("KEEN4*.EXE", [("1.4", 251712), ("cga-1.4", 241792), ("1.4gt", 253088)]),
    "CK5": ("KEEN5*.EXE", [("1.4", 254832), ("cga-1.4", 244496), ("1.4gt", 256352)]),
    "CK6": ("KEEN6*.EXE", [("1.0", 254768), ("1.4", 260432), ("cga-1.4", 251232),
                           ("1.5", 259632), ("cga-1.5", 250704)]),
    "DD2": ("DAVE.EXE", [("1.0", 215024), ("1.12", 215360)]),
    "DD3": ("DAVE.EXE", [("1.0", 207760), ("1.01", 208432)]),
    "DD4": ("DAVEGAME.EXE", [("1.01", 195136)]),
    "KDR": ("KDREAMS.EXE", [("1.13", 206368), ("1.05", 196176)]),
    "MB1": ("BASH1.EXE", [("2.1", 150059), ("2.1s", 150625)]),
    "MB2": ("BASH2.EXE", [("2.1", 148681)]),
    "MB3": ("BASH3.EXE", [("2.1", 149023)]),
    "NIN": ("SHADOW.EXE", [("1.0", 88960)]),
}

# ---------------------------------------------------------------------------
# Resource tables of the releases that support the resource commands.
# ---------------------------------------------------------------------------

DICT_SIZE = 1024       # egadict, audiodct
DICT_ALTSIZE = 1020    # dictionaries saved without their last entry
MAPDICT_SIZE = 1020    # Keen Dreams keeps a separate map dictionary
MAPHEAD_SIZE_GALAXY = 402

# Per game: contents table sizes and file name spaces (terminating zero
# included). A release may override single values in RELEASE_SIZE_OVERRIDES.
GAME_SIZES = {
    "CK4": dict(egahead=14256, audiohed=652, maphead=MAPHEAD_SIZE_GALAXY, tileinfo=23004,
                egagraph=13, audio=10, gamemaps=13),
    "CK5": dict(egahead=14796, audiohed=828, maphead=MAPHEAD_SIZE_GALAXY, tileinfo=23688,
                egagraph=13, audio=10, gamemaps=13),
    "CK6": dict(egahead=16683, audiohed=760, maphead=MAPHEAD_SIZE_GALAXY, tileinfo=23904,
                egagraph=13, audio=10, gamemaps=13),
    "KDR": dict(egahead=12068, audiohed=340, maphead=502, tileinfo=11322,
                egagraph=13, audio=10, gamemaps=13),
}

RELEASE_SIZE_OVERRIDES = {
    "CK5::cga-1.4": dict(egahead=14790),
    "CK6::cga-1.4": dict(egahead=16665),
    "CK6::cga-1.5": dict(egahead=16665),
    "KDR::1.13": dict(egagraph=12, audio=12, gamemaps=12),
}

# Offsets in the load image; first_name / first_entry are the first level text
# slots, kept here to cross-check the back-to-back derivation.
OFFSET_COLUMNS = ("egahead", "egadict", "egagraph", "audiohed", "audiodct", "audio",
                  "gamemaps", "maphead", "tileinfo", "mapdict", "first_name", "first_entry")

RELEASE_OFFSETS = {
    #                egahead  egadict  egagraph audiohed audiodct audio    gamemaps maphead  tileinfo mapdict  name     entry
    "CK4::1.4":     (0x21080, 0x358F6, 0x3292B, 0x20DF0, 0x354F6, 0x32978, 0x32952, 0x24830, 0x249C2, None,    0x1F040, 0x1F1F0),
    "CK4::1.4gt":   (0x21560, 0x35DD6, 0x32E0B, 0x212D0, 0x359D6, 0x32E58, 0x32E32, 0x24D10, 0x24EA2, None,    0x1F520, 0x1F6D0),
    "CK4::cga-1.4": (0x1EA30, 0x3375C, 0x301EB, 0x1E7A0, 0x3335C, 0x30238, 0x30212, 0x221E0, 0x22372, None,    0x1CA40, 0x1CBF0),
    "CK5::1.4":     (0x21FC0, 0x362C4, 0x33551, 0x21C80, 0x35EC4, 0x3359E, 0x33578, 0x25990, 0x25B22, None,    0x20040, 0x201F0),
    "CK5::1.4gt":   (0x22520, 0x36824, 0x33AB1, 0x221E0, 0x36424, 0x33AFE, 0x33AD8, 0x25EF0, 0x26082, None,    0x205A0, 0x20750),
    "CK5::cga-1.4": (0x1F800, 0x33F88, 0x30C6D, 0x1F4C0, 0x33B88, 0x30CBA, 0x30C94, 0x231D0, 0x23362, None,    0x1D8D0, 0x1DA80),
    "CK6::1.0":     (0x1FB20, 0x35D12, 0x32D86, 0x1F820, 0x35912, 0x32DD4, 0x32DAE, 0x23C50, 0x23DE2, None,    0x1DA70, 0x1DC40),
    "CK6::1.4":     (0x20F50, 0x372EE, 0x341EB, 0x20C50, 0x36EEE, 0x34238, 0x34212, 0x25080, 0x25212, None,    0x1EF40, 0x1F110),
    "CK6::cga-1.4": (0x1EB30, 0x35430, 0x31D87, 0x1E830, 0x35030, 0x31DD4, 0x31DAE, 0x22C50, 0x22DE2, None,    0x1CB70, 0x1CD40),
    "CK6::1.5":     (0x259B0, 0x36F4E, 0x33E4B, 0x256B0, 0x36B4E, 0x33E98, 0x33E72, 0x29AE0, 0x29C72, None,    0x1EBA0, 0x1ED70),
    "CK6::cga-1.5": (0x1E8A0, 0x351A0, 0x31AF7, 0x1E5A0, 0x34DA0, 0x31B44, 0x31B1E, 0x229C0, 0x22B52, None,    0x1C8E0, 0x1CAB0),
    "KDR::1.13":    (0x1CB20, 0x29846, 0x26279, 0x22880, 0x2A042, 0x262C2, 0x2629E, 0x1FA50, 0x1FC46, 0x29C46, 0x23FCA, None),
    "KDR::1.05":    (0x18DF0, 0x27C94, 0x2434B, 0x1EB50, 0x28490, 0x24398, 0x24372, 0x1BD20, 0x1BF16, 0x28094, 0x221FA, None),
}

# ---------------------------------------------------------------------------
# Level text slot sizes (terminating zero included).
# ---------------------------------------------------------------------------

GALAXY_NAME_SIZES = {
    "CK4": [0x10, 0x10, 0x10, 0x20, 0x20, 0x10, 0x10, 0x10, 0x10, 0x10,
            0x10, 0x20, 0x20, 0x30, 0x20, 0x10, 0x10, 0x10, 0x20],
    "CK5": [0x10, 0x20, 0x10, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
            0x20, 0x20, 0x20, 0x10, 0x10, 0x10],
    "CK6": [0x10, 0x20, 0x10, 0x20, 0x20, 0x10, 0x20, 0x10, 0x20, 0x10,
            0x10, 0x10, 0x20, 0x20, 0x20, 0x20, 0x10, 0x20, 0x10],
}

GALAXY_ENTRY_SIZES = {
    "CK4": [0x20, 0x30, 0x20, 0x30, 0x40, 0x30, 0x30, 0x20, 0x30, 0x20,
            0x30, 0x30, 0x30, 0x40, 0x40, 0x30, 0x30, 0x30, 0x40],
    "CK5": [0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30,
            0x30, 0x40, 0x30, 0x30, 0x30, 0x40],
    "CK6": [0x20, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x20, 0x30, 0x30,
            0x30, 0x50, 0x30, 0x40, 0x40, 0x40, 0x30, 0x30, 0x30],
}

# Keen Dreams: decimal sizes, levels 0 to 18. Level 17 has no slot of its own;
# it points at the last byte of level 0's slot (that name's terminating zero),
# so only an empty name can be written there.
KDR_SHARED_LEVEL = 17
KDR_NAME_SIZES = {
    "KDR::1.13": [20, 17, 16, 15, 15, 13, 8, 10, 8, 12, 12, 9, 20, 9, 13, 16, 15, 1, 11],
    "KDR::1.05": [20, 17, 16, 15, 15, 13, 14, 10, 14, 12, 12, 14, 20, 14, 13, 16, 15, 1, 11],
}
KDR_SHARED_SLOT = {"KDR::1.13": 0x23FDD, "KDR::1.05": 0x2220D}

# ---------------------------------------------------------------------------
# Multi-line hints: release -> (first line offset, [(level, [line widths])]).
# Each line is followed by a line feed and a zero byte, and the next line
# starts right after that zero.
# ---------------------------------------------------------------------------

CK1_HINTS = [(2, [20] * 7), (6, [20] * 7), (9, [20] * 7), (10, [20] * 7),
             (11, [20] * 4), (12, [20, 20, 20, 21, 20, 20, 20]), (15, [20] * 6)]
CK2_HINTS = [(8, [22] * 8), (10, [22] * 11)]

HINTS = {
    "CK1::1.1": (0x15144, CK1_HINTS),
    "CK1::1.31": (0x15080, CK1_HINTS),
    "CK2::1.31": (0x19FCC, CK2_HINTS),
}

# Releases whose hint data is recorded but which keep %LEVEL.HINT unavailable.
HINTS_DISABLED = {
    "CK2::1.31": ["; CK2PATCH does not support %LEVEL.HINT, so the command stays unavailable",
                  "; for this release; the hint keys below only record where the texts lie"],
}

# ---------------------------------------------------------------------------
# Derivation
# ---------------------------------------------------------------------------


def hexval(value):
    return "$%X" % value


def offsets_of(release):
    return dict(zip(OFFSET_COLUMNS, RELEASE_OFFSETS[release]))


def sizes_of(release):
    ext = release.split("::")[0]
    sizes = dict(GAME_SIZES[ext])
    sizes.update(RELEASE_SIZE_OVERRIDES.get(release, {}))
    return sizes


def back_to_back(first, sizes):
    """Offsets of slots laid out one after another from `first`."""
    offsets = []
    position = first
    for size in sizes:
        offsets.append(position)
        position += size
    return offsets, position


def galaxy_level_slots(release):
    """(name slots, entry slots) of a Keen 4 to 6 release: lists of (offset, size)."""
    ext = release.split("::")[0]
    table = offsets_of(release)
    names, names_end = back_to_back(table["first_name"], GALAXY_NAME_SIZES[ext])
    # The entry texts continue right where the last name slot ends.
    entries, _ = back_to_back(names_end, GALAXY_ENTRY_SIZES[ext])
    return (list(zip(names, GALAXY_NAME_SIZES[ext])),
            list(zip(entries, GALAXY_ENTRY_SIZES[ext])), names_end)


def kdr_name_slots(release):
    table = offsets_of(release)
    sizes = KDR_NAME_SIZES[release]
    slots = [None] * len(sizes)
    position = table["first_name"]
    for level, size in enumerate(sizes):
        if level == KDR_SHARED_LEVEL:
            continue
        slots[level] = (position, size)
        position += size
    level0_offset, level0_size = slots[0]
    slots[KDR_SHARED_LEVEL] = (level0_offset + level0_size - 1, sizes[KDR_SHARED_LEVEL])
    return slots


def hint_lines(release):
    """[(level, [(offset, width), ...]), ...] of a release with hint data."""
    position, hints = HINTS[release]
    result = []
    for level, widths in hints:
        lines = []
        for width in widths:
            lines.append((position, width))
            position += width + 2
        result.append((level, lines))
    return result


# ---------------------------------------------------------------------------
# Self-check: fail loudly when the tables contradict each other.
# ---------------------------------------------------------------------------


def self_check():
    releases_with_resources = set(RELEASE_OFFSETS)
    known = {ext + "::" + ver for ext, (_, rel) in GAMES.items() for ver, _ in rel}
    assert releases_with_resources <= known, releases_with_resources - known
    assert len(known) == 33, len(known)
    assert len(GAMES) == 17, len(GAMES)

    for ext, (_, releases) in GAMES.items():
        sizes = [size for _, size in releases]
        assert len(set(sizes)) == len(sizes), "%s: two releases share an exesize" % ext

    for release in RELEASE_OFFSETS:
        ext = release.split("::")[0]
        table = offsets_of(release)
        sizes = sizes_of(release)
        exesize = dict(GAMES[ext][1])[release.split("::")[1]]

        # %WHOLEMAPHEAD writes map header and tile info as one block.
        assert table["tileinfo"] == table["maphead"] + sizes["maphead"], \
            "%s: tileinfo does not follow maphead" % release

        if ext == "KDR":
            slots = kdr_name_slots(release)
            assert slots[KDR_SHARED_LEVEL][0] == KDR_SHARED_SLOT[release], \
                "%s: level 17 is not on the last byte of level 0's slot" % release
            assert slots[KDR_SHARED_LEVEL][1] == 1, release
            assert len(slots) == 19, release
            assert table["mapdict"] is not None and table["first_entry"] is None, release
            text_ranges = [s for n, s in enumerate(slots) if n != KDR_SHARED_LEVEL]
        else:
            names, entries, names_end = galaxy_level_slots(release)
            assert entries[0][0] == table["first_entry"], \
                "%s: first entry slot %s does not follow the last name slot (%s)" % (
                    release, hexval(table["first_entry"]), hexval(names_end))
            for (off, size), (next_off, _) in zip(names + entries, (names + entries)[1:]):
                assert off + size == next_off, "%s: slots not back to back at %s" % (
                    release, hexval(off))
            expected_levels = 16 if ext == "CK5" else 19
            assert len(names) == len(entries) == expected_levels, release
            assert table["mapdict"] is None, release
            text_ranges = names + entries

        # No two tables, names or level texts may overlap, and all lie inside
        # the load image.
        ranges = [(table[r], sizes[r], r) for r in
                  ("egahead", "audiohed", "maphead", "tileinfo",
                   "egagraph", "audio", "gamemaps")]
        ranges += [(table["egadict"], DICT_SIZE, "egadict"),
                   (table["audiodct"], DICT_SIZE, "audiodct")]
        if table["mapdict"] is not None:
            ranges.append((table["mapdict"], MAPDICT_SIZE, "mapdict"))
        ranges += [(off, size, "level text") for off, size in text_ranges]
        ranges.sort()
        for (a_off, a_size, a_name), (b_off, _, b_name) in zip(ranges, ranges[1:]):
            assert a_off + a_size <= b_off, "%s: %s at %s overlaps %s at %s" % (
                release, a_name, hexval(a_off), b_name, hexval(b_off))
        last_off, last_size, last_name = ranges[-1]
        assert last_off + last_size <= exesize, "%s: %s beyond the load image" % (
            release, last_name)

    for release in HINTS:
        lines = [line for _, level_lines in hint_lines(release) for line in level_lines]
        for (off, width), (next_off, _) in zip(lines, lines[1:]):
            assert off + width + 2 == next_off, release
        ext, ver = release.split("::")
        exesize = dict(GAMES[ext][1])[ver]
        assert lines[-1][0] + lines[-1][1] + 2 <= exesize, release
    assert [len(w) for _, w in CK1_HINTS] == [7, 7, 7, 7, 4, 7, 6]
    assert hint_lines("CK1::1.1")[0][1][0][0] == 0x15144
    assert hint_lines("CK1::1.31")[0][1][0][0] == 0x15080


# ---------------------------------------------------------------------------
# Text form
# ---------------------------------------------------------------------------


class Section:
    """One section: key lines and comment lines in the order written."""

    def __init__(self, name):
        self.name = name
        self.lines = []   # ("key", key, value) or ("comment", text)

    def key(self, key, value=""):
        self.lines.append(("key", key.lower(), "" if value is None else str(value)))

    def comment(self, text):
        self.lines.append(("comment", text))

    def render(self):
        width = max((len(l[1]) for l in self.lines if l[0] == "key"), default=0)
        out = ["[%s]" % self.name]
        for line in self.lines:
            if line[0] == "comment":
                out.append(line[1])
            else:
                # Same form as the INI writer produces, so an empty value
                # keeps the blank after the equals sign.
                out.append("%-*s = %s" % (width, line[1], line[2]))
        return out


def extension_section(ext):
    exefile, releases = GAMES[ext]
    s = Section(ext)
    s.key("exefile", exefile)
    s.key("known versions", len(releases))
    for i, (version, _) in enumerate(releases):
        s.key("version[%d]" % i, version)
    return s


def add_resources(s, release):
    table = offsets_of(release)
    sizes = sizes_of(release)
    s.key("egahead.offset", hexval(table["egahead"]))
    s.key("egahead.maxsize", sizes["egahead"])
    s.key("egadict.offset", hexval(table["egadict"]))
    s.key("egadict.maxsize", DICT_SIZE)
    s.key("egadict.altsize", DICT_ALTSIZE)
    s.key("audiohed.offset", hexval(table["audiohed"]))
    s.key("audiohed.maxsize", sizes["audiohed"])
    s.key("audiodct.offset", hexval(table["audiodct"]))
    s.key("audiodct.maxsize", DICT_SIZE)
    s.key("audiodct.altsize", DICT_ALTSIZE)
    s.key("maphead.offset", hexval(table["maphead"]))
    s.key("maphead.maxsize", sizes["maphead"])
    s.key("tileinfo.offset", hexval(table["tileinfo"]))
    s.key("tileinfo.maxsize", sizes["tileinfo"])
    if table["mapdict"] is not None:
        s.key("mapdict.offset", hexval(table["mapdict"]))
        s.key("mapdict.maxsize", MAPDICT_SIZE)
    s.comment(FILENAME_COMMENT)
    for name in ("egagraph", "audio", "gamemaps"):
        s.key(name + ".offset", hexval(table[name]))
        s.key(name + ".maxsize", sizes[name])


def release_section(ext, version, exesize):
    release = ext + "::" + version
    s = Section(release)
    s.key("exesize", exesize)
    if release in RELEASE_OFFSETS:
        add_resources(s, release)
        s.key("multistring hints", 0)
        if ext == "KDR":
            for n, (off, size) in enumerate(kdr_name_slots(release)):
                if n == KDR_SHARED_LEVEL:
                    s.comment("; level %d shares the last byte of level 0's name: only an empty"
                              " name fits" % n)
                s.key("name.offset[%d]" % n, hexval(off))
                s.key("name.maxsize[%d]" % n, size)
        else:
            names, entries, _ = galaxy_level_slots(release)
            for n, (off, size) in enumerate(names):
                s.key("name.offset[%d]" % n, hexval(off))
                s.key("name.maxsize[%d]" % n, hexval(size))
            for n, (off, size) in enumerate(entries):
                s.key("entry.offset[%d]" % n, hexval(off))
                s.key("entry.maxsize[%d]" % n, hexval(size))
    if release in HINTS:
        if release in HINTS_DISABLED:
            for text in HINTS_DISABLED[release]:
                s.comment(text)
            s.key("multistring hints", 0)
        else:
            s.key("multistring hints", 1)
        for level, lines in hint_lines(release):
            s.key("hint[%d].lines" % level, len(lines))
            for i, (off, width) in enumerate(lines):
                s.key("hint[%d].offset[%d]" % (level, i), hexval(off))
                s.key("hint[%d].maxsize[%d]" % (level, i), width)
    return s


def template_section():
    s = Section("::")
    s.key("exesize")
    s.key("egahead.offset")
    s.key("egahead.maxsize")
    s.key("egadict.offset")
    s.key("egadict.maxsize", DICT_SIZE)
    s.key("egadict.altsize", DICT_ALTSIZE)
    s.key("audiohed.offset")
    s.key("audiohed.maxsize")
    s.key("audiodct.offset")
    s.key("audiodct.maxsize", DICT_SIZE)
    s.key("audiodct.altsize", DICT_ALTSIZE)
    s.key("maphead.offset")
    s.key("maphead.maxsize", MAPHEAD_SIZE_GALAXY)
    s.key("tileinfo.offset")
    s.key("tileinfo.maxsize")
    s.key("egagraph.offset")
    s.key("audio.offset")
    s.key("gamemaps.offset")
    for n in range(19):
        s.key("name.offset[%d]" % n)
        s.key("name.maxsize[%d]" % n)
    for n in range(19):
        s.key("entry.offset[%d]" % n)
        s.key("entry.maxsize[%d]" % n)
    return s


def build_lines():
    lines = []
    for ext in sorted(GAMES):
        lines += extension_section(ext).render()
        lines.append("")
    lines.append(SEPARATOR)
    lines.append("")
    for ext in sorted(GAMES):
        for version, exesize in GAMES[ext][1]:
            lines += release_section(ext, version, exesize).render()
            lines.append("")
    lines.append(SEPARATOR)
    lines.append("; TEMPLATE FOR NEW GALAXY-STYLE GAME DECLARATIONS")
    lines.append(SEPARATOR)
    lines += template_section().render()
    lines.append("")
    return lines


def build_text():
    data = "".join(line + "\r\n" for line in build_lines())
    return data.encode("ascii")


def check_text(data):
    """Read the text back the way the catalogue reader does and check its shape."""
    text = data.decode("ascii")
    assert "\n" not in text.replace("\r\n", ""), "bare line feed"
    sections = {}
    current = None
    for raw in text.split("\r\n"):
        line = raw.strip()
        if line.startswith("["):
            current = line[1:line.index("]")].strip().upper()
            assert current not in sections, "section [%s] written twice" % current
            sections[current] = {}
        elif line.startswith(";") or not line:
            continue
        else:
            assert current is not None and "=" in line, raw
            key, value = (part.strip() for part in line.split("=", 1))
            key = key.upper()
            # A repeated key would silently replace the first value.
            assert key not in sections[current], "[%s] %s written twice" % (current, key)
            sections[current][key] = value
    assert len(sections) == 51, len(sections)
    for ext, (_, releases) in GAMES.items():
        assert int(sections[ext]["KNOWN VERSIONS"]) == len(releases), ext
        for ver, exesize in releases:
            assert int(sections[ext + "::" + ver.upper()]["EXESIZE"]) == exesize, ext + ver
    assert sections["CK4::1.4"]["EGAHEAD.OFFSET"] == "$21080"
    assert sections["KDR::1.13"]["NAME.OFFSET[17]"] == "$23FDD"
    assert sections["KDR::1.05"]["NAME.OFFSET[17]"] == "$2220D"
    assert "MAPDICT.ALTSIZE" not in sections["KDR::1.13"]
    assert sections["CK2::1.31"]["MULTISTRING HINTS"] == "0"
    assert sections["CK1::1.1"]["HINT[12].MAXSIZE[3]"] == "21"


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    default_out = os.path.normpath(os.path.join(here, os.pardir, "resources", "patcher.ini"))
    ap = argparse.ArgumentParser(description="Generate the built-in executable catalogue.")
    ap.add_argument("-o", "--output", default=default_out,
                    help="file to write (default: resources/patcher.ini)")
    ap.add_argument("--check", action="store_true",
                    help="do not write; exit 1 if the output file differs")
    args = ap.parse_args(argv)

    self_check()
    data = build_text()
    check_text(data)

    if args.check:
        try:
            with open(args.output, "rb") as f:
                current = f.read()
        except OSError as e:
            print("cannot read %s: %s" % (args.output, e), file=sys.stderr)
            return 1
        if current != data:
            print("%s is out of date; run %s" % (args.output, os.path.basename(__file__)),
                  file=sys.stderr)
            return 1
        print("%s is up to date (%d bytes)" % (args.output, len(data)))
        return 0

    out_dir = os.path.dirname(os.path.abspath(args.output))
    os.makedirs(out_dir, exist_ok=True)
    tmp = args.output + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, args.output)
    print("wrote %s (%d bytes)" % (args.output, len(data)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
