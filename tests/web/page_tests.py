#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The page of Velkorn in headless Chromium: a user's visit, from dropping
the files to downloading what was saved, checked against the Linux
velkorn-cli's rows and bytes; offline use; and that no request leaves the
page.

Usage: tests/web/page_tests.py SITE VELKORN_CLI [unittest options]
"""

import base64
import io
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse
import zipfile
import zlib

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, SiteServer, rows_by_name  # noqa: E402

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEMO = os.path.join(TOP, "examples", "demo")
SITE = ""
CLI = ""


def native_run(folder, script, *options):
    """velkorn-cli --json on a copy of the folder: (rows, exit status, saved
    files by name)."""
    work = tempfile.mkdtemp(prefix="velkorn-native-")
    try:
        shutil.copytree(folder, os.path.join(work, "in"))
        out = os.path.join(work, "out")
        os.mkdir(out)
        done = subprocess.run(
            [CLI, "--json", "-o", out + "/", *options, script],
            cwd=os.path.join(work, "in"),
            capture_output=True,
            text=True,
            stdin=subprocess.DEVNULL,
        )
        rows = [json.loads(line) for line in done.stdout.splitlines()]
        saved = {}
        for name in os.listdir(out):
            with open(os.path.join(out, name), "rb") as handle:
                saved[name] = handle.read()
        return rows, done.returncode, saved
    finally:
        shutil.rmtree(work)


def native_diff(original, modified, *options):
    """velkorn-cli diff ORIGINAL MODIFIED, started in the original's folder
    (so its patcher.ini is merged, and the original is named by its name as
    the page names it): (script, exit status, standard error's lines)."""
    folder = os.path.dirname(original)
    done = subprocess.run(
        [CLI, "diff", *options, os.path.basename(original), os.path.relpath(modified, folder)],
        cwd=folder,
        capture_output=True,
        stdin=subprocess.DEVNULL,
    )
    return done.stdout.decode("latin-1"), done.returncode, done.stderr.decode().splitlines()


def made_rows(messages, status):
    """What the page lists beside a made script, from velkorn-cli diff's
    standard error: its notes, what no command can do, or why there is none."""
    rows = []
    for line in messages:
        text = line.removeprefix("velkorn-cli diff: ")
        if status == 2:
            rows.append("ERROR: " + text)
        elif text.startswith("not in the script"):
            rows.append("WARNING: " + text)
        else:
            rows.append("NOTE: " + text)
    return rows


def zip_bytes(entries):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in entries:
            archive.writestr(zipfile.ZipInfo(name), data)
    return buffer.getvalue()


class PageCase(unittest.TestCase):
    """A visit of the page, and what a user does there."""

    def setUp(self):
        self.server = SiteServer(SITE)
        self.browser = Browser()
        self.work = tempfile.mkdtemp(prefix="velkorn-page-test-")
        self.browser.open(self.server.url)

    def tearDown(self):
        self.browser.quit()
        self.server.stop()
        shutil.rmtree(self.work)

    # --- what a user does ---------------------------------------------------

    def element(self, id_):
        return self.browser.driver.find_element(By.ID, id_)

    def text(self, id_):
        return self.browser.script("return document.getElementById(arguments[0]).textContent", id_)

    def found_paths(self):
        return self.browser.script(
            "return [...document.querySelectorAll('#found-rows tr td:first-child')].map(td => td.textContent)"
        )

    def add_folder(self, folder, expected_files):
        self.element("folder-input").send_keys(folder)
        self.browser.wait(lambda: len(self.found_paths()) >= expected_files)

    def add_files(self, *paths):
        before = len(self.found_paths()) + len(self.notices())
        self.element("file-input").send_keys("\n".join(paths))
        self.browser.wait(lambda: len(self.found_paths()) + len(self.notices()) > before)

    def write(self, name, data):
        path = os.path.join(self.work, name)
        with open(path, "wb") as handle:
            handle.write(data)
        return path

    def notices(self):
        return self.browser.script(
            "return [...document.querySelectorAll('#drop-notices li')].map(li => li.textContent)"
        )

    def dialog(self):
        """The open requester's title, or None."""
        return self.browser.script(
            "const d = document.getElementById('ask'); return d.open ? d.querySelector('#ask-title').textContent : null"
        )

    def wait_dialog(self):
        self.browser.wait(lambda: self.dialog() is not None)
        return self.dialog()

    def question_number(self):
        return self.browser.script("return document.getElementById('ask').dataset.question")

    def answer(self, key):
        """Answers the open requester from the keyboard, as a user without a
        mouse does (Enter takes the button with the focus, Escape cancels),
        and waits until it is gone (the next may follow at once)."""
        number = self.question_number()
        self.browser.driver.switch_to.active_element.send_keys(key)
        self.browser.wait(lambda: self.dialog() is None or self.question_number() != number)

    def run_script(self, answers):
        """Presses Run and answers each requester in turn: answers is a list
        of (expected title start, key)."""
        self.element("run-button").click()
        for title, key in answers:
            self.assertTrue(self.wait_dialog().startswith(title), self.dialog())
            self.answer(key)
        self.browser.wait(lambda: self.text("status") == "Done." and not self.browser.script(
            "return document.getElementById('ask').open"))

    def log_rows(self):
        """Every row of the log, drawn or not, as (severity, text)."""
        return [tuple(row) for row in self.browser.script("return window.velkornPage.rows()")]

    def downloaded(self, name, seconds=10):
        path = os.path.join(self.browser.downloads, name)
        self.browser.wait(lambda: os.path.exists(path) and not os.path.exists(path + ".crdownload"), seconds)
        with open(path, "rb") as handle:
            return handle.read()


class PageTest(PageCase):
    def test_demo_folder_gives_the_linux_programs_rows_and_bytes(self):
        self.add_folder(DEMO, 2)
        self.assertEqual(sorted(self.found_paths()), ["DEMO.EXE", "demo.pat"])
        self.run_script([("Check for patches", Keys.ENTER), ('Save patched file "DEMO.EXE" as...', Keys.ENTER)])
        native_rows, native_status, native_saved = native_run(DEMO, "demo.pat", "--overlap-check")
        self.assertEqual(self.log_rows(), rows_by_name(native_rows))
        self.assertEqual(self.downloaded("DEMO.EXE"), native_saved["DEMO.EXE"])
        self.assertEqual(self.browser.script("return document.documentElement.dataset.exitStatus"), str(native_status))
        # Run again is one click, with the answers given before.
        self.element("run-button").click()
        self.browser.wait(lambda: self.text("status") == "Done.")
        self.assertEqual(self.log_rows(), rows_by_name(native_rows))
        # The log as text, as the desktop's "Save log as..." writes it.
        self.element("save-log").click()
        log = self.downloaded("velkorn-log.txt").decode()
        self.assertEqual(log, "".join(text + "\n" for _, text in self.log_rows()))
        # "Download all" gives one zip of the saved files.
        self.element("download-all").click()
        with zipfile.ZipFile(io.BytesIO(self.downloaded("velkorn-patched.zip"))) as archive:
            self.assertEqual(archive.read("DEMO.EXE"), native_saved["DEMO.EXE"])

    def test_an_edited_script_runs_again_in_one_click(self):
        self.add_folder(DEMO, 2)
        self.run_script([("Check for patches", Keys.ENTER), ("Save patched file", Keys.ENTER)])
        os.remove(os.path.join(self.browser.downloads, "DEMO.EXE"))
        self.browser.driver.find_element(By.CSS_SELECTOR, "#script-editor summary").click()
        editor = self.element("script-text")
        with open(os.path.join(DEMO, "demo.pat"), encoding="latin-1") as handle:
            script = handle.read()
        self.assertEqual(editor.get_attribute("value"), script)
        edited = script.replace('%PATCH $45 "PATCHED"', '%PATCH $45 "EDITED!"')
        # The user types a change; the text is set as typing leaves it.
        self.browser.script(
            "const area = document.getElementById('script-text'); area.value = arguments[0];"
            "area.dispatchEvent(new Event('input'))",
            edited,
        )
        self.element("run-button").click()
        self.browser.wait(lambda: os.path.exists(os.path.join(self.browser.downloads, "DEMO.EXE")))
        edited_demo = os.path.join(self.work, "edited")
        shutil.copytree(DEMO, edited_demo)
        with open(os.path.join(edited_demo, "demo.pat"), "w", encoding="latin-1") as handle:
            handle.write(edited)
        native_rows, _, native_saved = native_run(edited_demo, "demo.pat", "--overlap-check")
        self.assertEqual(self.log_rows(), rows_by_name(native_rows))
        self.assertEqual(self.downloaded("DEMO.EXE"), native_saved["DEMO.EXE"])

    def test_mod_zip_beside_the_game_answers_an_open_requester(self):
        # The mod names a program that is not there: the open requester lists
        # the dropped files that fit, and the one picked is patched.
        with open(os.path.join(DEMO, "demo.pat"), "rb") as handle:
            script = handle.read().replace(b"%EXEFILE DEMO.EXE -1", b"%EXEFILE GAME.EXE -1")
        mod = self.write(
            "mymod.zip",
            zip_bytes([("MYMOD/MYMOD.PAT", script), ("../EVIL.EXE", b"MZ"), ("C:/AUTOEXEC.BAT", b"@echo off")]),
        )
        self.add_files(mod)
        self.add_files(os.path.join(DEMO, "DEMO.EXE"))
        self.assertEqual(sorted(self.found_paths()), ["DEMO.EXE", "MYMOD.PAT"])
        self.assertEqual(
            self.notices(),
            [
                'WARNING: left out "../EVIL.EXE" of "mymod.zip": a name that steps out of its folder',
                'WARNING: left out "C:/AUTOEXEC.BAT" of "mymod.zip": a name with a drive letter',
            ],
        )
        self.element("run-button").click()
        self.wait_dialog()
        choices = self.browser.script(
            "return [...document.querySelectorAll('#ask-choice-list input')].map(i => [i.value, i.checked])"
        )
        self.assertIn(["DEMO.EXE", False], choices)
        self.browser.script(
            "document.querySelector('#ask-choice-list input[value=\"DEMO.EXE\"]').click();"
            "document.getElementById('ask-yes').focus()"
        )
        self.answer(Keys.ENTER)
        self.assertTrue(self.wait_dialog().startswith("Check for patches"))
        self.answer(Keys.ESCAPE)  # no overlap check
        self.assertTrue(self.wait_dialog().startswith("Save patched file"))
        self.answer(Keys.ESCAPE)  # not saved
        self.browser.wait(lambda: self.text("status") == "Done.")
        rows = self.log_rows()
        self.assertEqual(rows[-1], (1, "Patched file was NOT saved"))
        self.assertFalse(any("partially overwritten" in text for _, text in rows))
        self.assertTrue(self.browser.script("return document.getElementById('saved').hidden"))

    def test_a_dropped_zip_with_two_scripts_asks_which_to_run(self):
        with open(os.path.join(DEMO, "demo.pat"), "rb") as handle:
            script = handle.read()
        with open(os.path.join(DEMO, "DEMO.EXE"), "rb") as handle:
            program = handle.read()
        mod = zip_bytes([("MOD/DEMO.EXE", program), ("MOD/ONE.PAT", script), ("MOD/TWO.PAT", script)])
        # What a drop of the zip on the page hands it.
        self.browser.script(
            "const bytes = Uint8Array.from(atob(arguments[0]), c => c.charCodeAt(0));"
            "const carried = new DataTransfer();"
            "carried.items.add(new File([bytes], 'mod.zip'));"
            "document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: carried, bubbles: true, cancelable: true}));",
            base64.b64encode(mod).decode(),
        )
        self.browser.wait(lambda: len(self.found_paths()) == 3)
        self.assertEqual(sorted(self.found_paths()), ["DEMO.EXE", "ONE.PAT", "TWO.PAT"])
        choice = self.element("script-choice")
        self.assertEqual(choice.get_attribute("value"), "")
        self.assertEqual(self.text("script-choice").split(")")[0], "(pick one of 2 scripts")
        self.assertFalse(self.element("run-button").is_enabled())
        choice.send_keys("TWO.PAT")
        self.assertTrue(self.element("run-button").is_enabled())
        self.run_script([("Check for patches", Keys.ENTER), ("Save patched file", Keys.ESCAPE)])
        self.assertEqual(self.log_rows()[-1], (1, "Patched file was NOT saved"))

    def test_found_files_name_their_release_size_and_crc(self):
        game = self.mz_file(251712)  # the load image of Keen 4 v1.4
        self.add_files(self.write("KEEN4E.EXE", game))
        self.browser.wait(lambda: "…" not in self.text("found-rows"))
        row = self.browser.script(
            "return [...document.querySelectorAll('#found-rows tr td')].slice(0, 4).map(td => td.textContent)"
        )
        crc = "%08X" % zlib.crc32(game)
        self.assertEqual(row, ["KEEN4E.EXE", "Keen 4 v1.4 (image 251,712 bytes)", "251,744", crc])

    def test_an_unknown_release_asks_again_lists_the_releases_and_says_why(self):
        # An executable named as Keen 4's, of no Keen 4 release's size.
        self.add_files(self.write("KEEN4E.EXE", self.mz_file(1000)))
        self.add_files(self.write("mod.pat", b"%EXT ck4\n%PATCH $10 1\n%END\n"))
        self.element("run-button").click()
        self.assertEqual(self.wait_dialog(), 'Open "KEEN4*.EXE" for patching...')
        self.assertEqual(
            self.text("ask-reason"),
            '"KEEN4E.EXE" has a load image of 1000 bytes, which is no release of CK4 in the catalogue',
        )
        self.answer(Keys.ENTER)  # KEEN4E.EXE, the file that fits
        self.assertEqual(self.wait_dialog(), 'Open "KEEN4*.EXE" for patching...')
        self.answer(Keys.ESCAPE)
        self.browser.wait(lambda: self.text("status") == "Done.")
        native_rows, _, _ = native_run(self.work, "mod.pat", "--no-overlap-check", "--open", "KEEN4E.EXE")
        rows = self.log_rows()
        self.assertEqual(rows, rows_by_name(native_rows))
        self.assertIn((-1, "cga-1.4"), rows)
        self.assertEqual(
            self.browser.script("return [...document.querySelectorAll('#run-notices li')].map(li => li.textContent)"),
            ["ERROR: Tried to open an unknown/unsupported version of KEEN4E.EXE\n\nPlease select a different file."],
        )
        # A plain row has no icon: its text starts where the icons of the others stand.
        lefts = self.browser.script(
            "const rows = [...document.querySelectorAll('#log .row:not([hidden])')];"
            "const plain = rows.find(r => r.classList.contains('severity-plain'));"
            "const note = rows.find(r => r.classList.contains('severity-2'));"
            "return [plain.querySelector('.text').getBoundingClientRect().left,"
            " note.querySelector('.icon').getBoundingClientRect().left]"
        )
        self.assertEqual(lefts[0], lefts[1])

    @staticmethod
    def mz_file(image_bytes):
        """An MZ file with a header of two paragraphs and a load image of
        that size."""
        total = 32 + image_bytes
        header = b"MZ" + (total % 512).to_bytes(2, "little") + (-(-total // 512)).to_bytes(2, "little")
        header += bytes(2) + (2).to_bytes(2, "little") + bytes(32 - 10)
        return header + bytes(image_bytes)

    def test_a_file_that_is_no_script_is_refused_as_on_the_desktop(self):
        with open(os.path.join(DEMO, "DEMO.EXE"), "rb") as handle:
            self.add_files(self.write("NOTES.PAT", handle.read()))
        self.run_script([])
        self.assertEqual(
            self.log_rows(), [(1, 'ERROR: "NOTES.PAT" looks like an executable or binary file, not a patch script')]
        )
        self.assertEqual(self.browser.script("return document.documentElement.dataset.exitStatus"), "2")

    def test_zip_bomb_and_too_much_are_refused_and_the_page_stays_usable(self):
        # 300 MiB of zeros deflate to 300 KB.
        packed = io.BytesIO()
        with zipfile.ZipFile(packed, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
            with archive.open("ZEROS.BIN", "w", force_zip64=True) as entry:
                for _ in range(300):
                    entry.write(bytes(1 << 20))
        bomb = packed.getvalue()
        self.add_files(self.write("bomb.zip", bomb))
        self.assertEqual(
            self.notices(),
            ['ERROR: "bomb.zip" was not added: unpacked, the files would come to more than 256 MiB in all'],
        )
        big = os.path.join(self.work, "BIG.DAT")
        with open(big, "wb") as handle:
            handle.truncate(257 << 20)
        self.add_files(big)
        self.assertEqual(
            self.notices()[-1], 'ERROR: "BIG.DAT" was not added: the files would come to more than 256 MiB in all'
        )
        self.assertEqual(self.found_paths(), [])
        self.add_folder(DEMO, 2)
        self.run_script([("Check for patches", Keys.ENTER), ("Save patched file", Keys.ESCAPE)])
        self.assertEqual(self.log_rows()[-1], (1, "Patched file was NOT saved"))

    def test_offline_after_one_visit_and_no_request_leaves_the_page(self):
        errors = self.browser.driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})
        self.assertEqual(errors["installabilityErrors"], [], "the browser can install the page as an app")
        self.browser.network_requests()  # what loading asked for
        served = len(self.server.requests)
        self.add_folder(DEMO, 2)
        with open(os.path.join(DEMO, "demo.pat"), "rb") as handle:
            mod = self.write("mod.zip", zip_bytes([("MOD/DEMO.PAT", handle.read())]))
        self.add_files(mod)
        self.browser.script("document.getElementById('script-choice').value = 'demo.pat'")
        self.run_script([("Check for patches", Keys.ENTER), ("Save patched file", Keys.ENTER)])
        first = self.downloaded("DEMO.EXE")
        self.assertEqual(self.browser.network_requests(), [])
        self.assertEqual(self.server.requests[served:], [])
        # The network goes away; the page opens from what it kept.
        self.server.stop()
        os.remove(os.path.join(self.browser.downloads, "DEMO.EXE"))
        self.browser.open(self.server.url)
        self.add_folder(DEMO, 2)
        self.run_script([("Check for patches", Keys.ENTER), ("Save patched file", Keys.ENTER)])
        self.assertEqual(self.downloaded("DEMO.EXE"), first)
        logs = [entry["message"] for entry in self.browser.driver.get_log("browser")]
        self.assertEqual([line for line in logs if "Content Security Policy" in line], [])

    def test_a_million_rows_draw_only_what_is_in_sight(self):
        # Two 1 MB files that differ in every byte, copied over each other:
        # one row for every byte of the second.
        size = 1000 * 1000
        first = bytes((i * 7) & 0xFF for i in range(size))
        self.write("a.bin", first)
        self.write("b.bin", bytes(b ^ 0xFF for b in first))
        self.write("rows.pat", b"%%MAKEFILE rows.bin %d\n%%PATCHFILE 0 a.bin\n%%PATCHFILE 0 b.bin\n%%ABORT\n" % size)
        self.add_folder(self.work, 3)
        # A long run shows its progress, and Stop ends it; the page goes on.
        self.element("run-button").click()
        self.browser.wait(lambda: not self.browser.script("return document.getElementById('run-progress').hidden"))
        self.element("run-stop").click()
        self.browser.wait(lambda: self.text("status") == "Done.")
        self.assertEqual(self.log_rows(), [(2, "NOTE: the run was stopped")])
        self.element("run-button").click()
        self.browser.wait(lambda: self.text("status") == "Parsing patch script...")
        self.browser.wait(lambda: self.text("status") == "Done.", 120)
        count = self.browser.script("return window.velkornPage.rowCount()")
        self.assertGreater(count, size)
        drawn = lambda: self.browser.script(  # noqa: E731
            "return [...document.querySelectorAll('#log .row:not([hidden])')].map(r => Number(r.getAttribute('aria-posinset')))"
        )
        self.assertLess(len(drawn()), 100)
        self.assertEqual(max(drawn()), count, "the view follows the newest row")
        self.browser.script("const log = document.getElementById('log'); log.scrollTop = log.scrollHeight / 2")
        self.browser.wait(lambda: abs(statistics.median(drawn()) - count / 2) < count / 100)
        log = self.element("log")
        log.send_keys(Keys.HOME)
        self.assertEqual(min(drawn()), 1)
        self.assertEqual(self.text("row-detail"), self.browser.script("return window.velkornPage.rowText(0)"))
        log.send_keys(Keys.END)
        self.assertEqual(log.get_attribute("aria-activedescendant"), f"log-row-{count - 1}")

    def test_keyboard_moves_through_the_log_and_copies_rows(self):
        self.add_folder(DEMO, 2)
        self.run_script([("Check for patches", Keys.ENTER), ("Save patched file", Keys.ESCAPE)])
        log = self.element("log")
        log.send_keys(Keys.HOME)
        rows = self.log_rows()
        self.assertEqual(self.text("row-detail"), rows[0][1])
        log.send_keys(Keys.ARROW_DOWN, Keys.ARROW_DOWN)
        self.assertEqual(log.get_attribute("aria-activedescendant"), "log-row-2")
        self.assertEqual(self.text("row-detail"), rows[2][1])
        log.send_keys(Keys.SHIFT + Keys.ARROW_DOWN)
        self.assertEqual(self.text("copy-log"), "Copy 2 rows")
        self.browser.driver.execute_cdp_cmd(
            "Browser.grantPermissions", {"permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]}
        )
        log.send_keys(Keys.CONTROL + "c")
        self.browser.wait(lambda: self.text("status") == "Copied.")
        copied = self.browser.driver.execute_async_script(
            "navigator.clipboard.readText().then(arguments[0], e => arguments[0](String(e)))"
        )
        self.assertEqual(copied, rows[2][1] + "\n" + rows[3][1])
        # Every control has a name a screen reader can say.
        unnamed = self.browser.script(
            "return [...document.querySelectorAll('button, select, input:not([hidden]), [role=listbox]')]"
            ".filter(e => !(e.labels?.length || e.getAttribute('aria-label') || e.getAttribute('aria-labelledby')"
            " || e.textContent.trim())).map(e => e.id)"
        )
        self.assertEqual(unnamed, [])


class MakeScriptTest(PageCase):
    """The page's other mode: a script made from an original and a modified file."""

    def setUp(self):
        super().setUp()
        with open(os.path.join(DEMO, "DEMO.EXE"), "rb") as handle:
            self.demo = handle.read()
        _, _, saved = native_run(DEMO, "demo.pat", "--overlap-check")
        self.patched = saved["DEMO.EXE"]  # %NEWPARAS grew it
        self.original = self.write("DEMO.EXE", self.demo)
        os.mkdir(os.path.join(self.work, "modified"))
        self.modified = self.write("modified/DEMO.EXE", self.patched)

    def choose_mode(self, mode):
        self.element(f"mode-{mode}").click()
        self.assertFalse(self.browser.script(f"return document.getElementById('{mode}-mode').hidden"))

    def made(self, original, modified, release=None):
        """Waits for the script of the two files (paths), with the release
        chosen when one is given: (exit status, state, rows beside it, script)."""
        crcs = []
        for path in (original, modified):
            with open(path, "rb") as handle:
                crcs.append(zlib.crc32(handle.read()))
        self.browser.wait(
            lambda: (self.browser.script("return window.velkornPage.made()") or {}).get("of") == crcs
            and (release is None or f"\n%VERSION {release}\n" in self.element("made-script").get_attribute("value"))
        )
        rows = self.browser.script(
            "return [...document.querySelectorAll('#made-notes li')].map(li => li.textContent)"
        )
        return (
            int(self.browser.script("return document.documentElement.dataset.madeStatus")),
            self.text("made-state"),
            rows,
            self.element("made-script").get_attribute("value"),
        )

    def pick(self, original, modified):
        self.element("original-input").send_keys(original)
        self.element("modified-input").send_keys(modified)
        return self.made(original, modified)

    def test_the_demos_script_is_velkorn_cli_diffs_and_patches_the_original_into_the_modified_file(self):
        self.browser.network_requests()  # what loading asked for
        served = len(self.server.requests)
        self.choose_mode("make")
        self.assertTrue(self.browser.script("return location.hash") == "#make")
        status, state, rows, script = self.pick(self.original, self.modified)
        native_script, native_status, native_messages = native_diff(self.original, self.modified)
        self.assertEqual((status, script), (native_status, native_script))
        self.assertEqual((state, rows), ("This script makes the modified file.", made_rows(native_messages, 0)))
        self.assertIn("%NEWPARAS 2\n", script)
        self.assertEqual(self.text("made-download"), "Download DEMO.pat")
        self.element("made-download").click()
        self.assertEqual(self.downloaded("DEMO.pat"), native_script.encode("latin-1"))
        self.assertEqual(self.browser.network_requests(), [])
        self.assertEqual(self.server.requests[served:], [])
        # Back to patching, from the keyboard; the downloaded script run on
        # the original saves the modified file.
        self.element("mode-make").send_keys(Keys.ARROW_LEFT)
        self.assertEqual(self.browser.script("return document.activeElement.id"), "mode-patch")
        self.assertTrue(self.browser.script("return document.getElementById('make-mode').hidden"))
        self.add_files(self.original, os.path.join(self.browser.downloads, "DEMO.pat"))
        self.assertEqual(sorted(self.found_paths()), ["DEMO.EXE", "DEMO.pat"])
        self.run_script([("Check for patches", Keys.ENTER), ('Save patched file "DEMO.EXE" as...', Keys.ENTER)])
        self.assertEqual(self.downloaded("DEMO.EXE"), self.patched)
        self.assertEqual(self.browser.script("return document.documentElement.dataset.exitStatus"), "0")
        self.assertNotIn(1, [severity for severity, _ in self.log_rows()])

    def test_the_game_files_give_the_original_and_its_catalogue_and_a_release_is_chosen(self):
        # Two games of the catalogue have a release of the demo's size.
        catalogue = (
            "[DMO]\nexefile = DEMO.EXE\nknown versions = 1\nversion[0] = 1.0\n[DMO::1.0]\nexesize = 96\n"
            "[DMX]\nexefile = DEMO*.EXE\nknown versions = 1\nversion[0] = 2.0\n[DMX::2.0]\nexesize = 96\n"
        )
        self.write("patcher.ini", catalogue.encode())
        self.add_files(self.original, os.path.join(self.work, "patcher.ini"))
        self.choose_mode("make")
        self.assertEqual(
            self.element("original-file").text,
            "DEMO.EXE\nDMO v1.0; DMX v2.0 (image 96 bytes)\n128 bytes, CRC-32 9E1EA2ED, of the game's files (DEMO.EXE)",
        )
        self.element("modified-input").send_keys(self.modified)
        status, _, rows, script = self.made(self.original, self.modified)
        native_script, native_status, native_messages = native_diff(self.original, self.modified)
        self.assertEqual((status, script), (native_status, native_script))
        self.assertIn("\n%EXT DMO\n%VERSION 1.0\n", script)
        self.assertEqual(rows, made_rows(native_messages, 0) + [
            'NOTE: the releases come from the built-in catalogue with "patcher.ini" of the game\'s files merged over it'
        ])
        choices = self.browser.script(
            "return [...document.querySelectorAll('#release-choice option')].map(o => o.textContent)"
        )
        self.assertEqual(choices, ["DMO v1.0 (%EXT DMO, %VERSION 1.0)", "DMX v2.0 (%EXT DMX, %VERSION 2.0)"])
        self.element("release-choice").send_keys(Keys.ARROW_DOWN)
        status, _, rows, script = self.made(self.original, self.modified, release="2.0")
        native_script, native_status, _ = native_diff(self.original, self.modified, "--ext", "DMX", "--version", "2.0")
        self.assertEqual((status, script), (native_status, native_script))
        self.assertIn("\n%EXT DMX\n%VERSION 2.0\n", script)
        # One click patches the original with it, in the other mode.
        self.element("made-try").click()
        self.assertFalse(self.browser.script("return document.getElementById('patch-mode').hidden"))
        self.assertEqual(sorted(self.found_paths()), ["DEMO.EXE", "DEMO.pat", "patcher.ini"])
        self.assertEqual(self.element("script-choice").get_attribute("value"), "DEMO.pat")
        self.run_script([("Check for patches", Keys.ENTER), ("Save patched file", Keys.ENTER)])
        self.assertEqual(self.downloaded("DEMO.EXE"), self.patched)
        self.assertEqual(self.browser.script("return document.documentElement.dataset.exitStatus"), "0")

    def drop(self, target, files):
        """Drops files ([(name, bytes)]) on the element of that id, or on the
        page's body, as a drag from the desktop hands them over."""
        self.browser.script(
            "const carried = new DataTransfer();"
            "for (const [name, data] of arguments[1])"
            "  carried.items.add(new File([Uint8Array.from(atob(data), c => c.charCodeAt(0))], name));"
            "const target = arguments[0] ? document.getElementById(arguments[0]) : document.body;"
            "target.dispatchEvent(new DragEvent('drop', {dataTransfer: carried, bubbles: true, cancelable: true}));",
            target,
            [[name, base64.b64encode(data).decode()] for name, data in files],
        )

    def test_files_dropped_on_the_page_fill_the_empty_slots_and_a_slot_takes_what_is_dropped_on_it(self):
        self.choose_mode("make")
        self.drop(None, [("DEMO.EXE", self.demo), ("EDITED.EXE", self.patched)])
        status, state, _, _ = self.made(self.original, self.modified)
        self.assertEqual((status, state), (0, "This script makes the modified file."))
        self.assertEqual(self.text("made-download"), "Download DEMO.pat")
        # A file dropped on Modified replaces the file there.
        self.drop("slot-modified", [("DEMO.EXE", self.demo)])
        status, state, _, script = self.made(self.original, self.original)
        self.assertEqual((status, state), (0, "The files do not differ: this script patches nothing."))
        self.assertNotIn("%PATCH", script)
        self.drop(None, [("MORE.EXE", self.patched)])
        self.drop("slot-original", [("A.EXE", self.demo), ("B.EXE", self.demo)])
        self.browser.wait(lambda: len(self.make_notices()) == 2)
        self.assertEqual(
            self.make_notices(),
            [
                'ERROR: "MORE.EXE" was not taken: drop it on Original or on Modified to replace the file there',
                'ERROR: "A.EXE", "B.EXE" were not taken: drop one file on Original and one on Modified',
            ],
        )

    def make_notices(self):
        return self.browser.script(
            "return [...document.querySelectorAll('#make-notices li')].map(li => li.textContent)"
        )

    def test_what_the_language_cannot_say_is_shown_and_a_refusal_gives_no_script(self):
        os.makedirs(os.path.join(self.work, "data", "edited"))
        cases = [
            # name, original, modified, exit status, state
            ("a data file of another length", b"ABCDEFGHIJ", b"ABCdEFGHIJKL", 1,
             "This script does not make everything: no command can make one difference (below). "
             "It makes all the others."),
            ("an empty original", b"", b"ABCdEFGHIJ", 2, "No script was made."),
        ]
        self.choose_mode("make")
        for name, original, modified, expected_status, expected_state in cases:
            with self.subTest(name):
                original_path = self.write("data/DATA.BIN", original)
                modified_path = self.write("data/edited/DATA.BIN", modified)
                status, state, rows, script = self.pick(original_path, modified_path)
                native_script, native_status, native_messages = native_diff(original_path, modified_path)
                self.assertEqual((status, state), (expected_status, expected_state))
                self.assertEqual((status, script), (native_status, native_script))
                self.assertEqual(rows, made_rows(native_messages, status))
                self.assertEqual(self.element("made-download").is_enabled(), status != 2)


class PreloadTest(unittest.TestCase):
    """index.html?mod=PATH, from a copy of the site that holds a mod."""

    def setUp(self):
        self.site = tempfile.mkdtemp(prefix="velkorn-mod-site-")
        shutil.copytree(SITE, self.site, dirs_exist_ok=True)
        os.makedirs(os.path.join(self.site, "mods"))
        with open(os.path.join(DEMO, "demo.pat"), "rb") as handle:
            script = handle.read()
        with open(os.path.join(self.site, "mods", "demo-mod.zip"), "wb") as handle:
            handle.write(zip_bytes([("DEMO-MOD/demo.pat", script)]))
        self.server = SiteServer(self.site)
        self.browser = Browser()

    def tearDown(self):
        self.browser.quit()
        self.server.stop()
        shutil.rmtree(self.site)

    def notices(self):
        return self.browser.script(
            "return [...document.querySelectorAll('#drop-notices li')].map(li => li.textContent)"
        )

    def test_a_mod_of_the_site_is_ready_and_one_elsewhere_is_not_fetched(self):
        self.browser.open(self.server.url + "index.html?mod=mods/demo-mod.zip")
        self.assertEqual(self.notices(), ['NOTE: the mod "mods/demo-mod.zip" of this site was added'])
        self.assertEqual(self.browser.script("return document.getElementById('script-choice').value"), "demo.pat")
        self.browser.network_requests()
        self.browser.open(self.server.url + "index.html?mod=https://mods.invalid/evil.zip")
        self.assertEqual(
            self.notices(),
            ['ERROR: the mod "https://mods.invalid/evil.zip" was not loaded: only a file of this site can be preloaded'],
        )
        hosts = [urllib.parse.urlsplit(url).hostname for url in self.browser.network_requests()]
        self.assertNotIn("mods.invalid", hosts)


class LookTest(unittest.TestCase):
    """Readable at 360 px and at 1920, light and dark as the system is."""

    def check(self, width, dark):
        server = SiteServer(SITE)
        browser = Browser(width=width, height=900, dark=dark)
        try:
            browser.open(server.url)
            for mode in ("patch", "make"):
                browser.driver.find_element(By.ID, f"mode-{mode}").click()
                scroll_width = browser.script("return document.documentElement.scrollWidth")
                self.assertLessEqual(scroll_width, width, f"no sideways scrolling ({mode})")
            background = browser.script("return getComputedStyle(document.body).backgroundColor")
            level = sum(int(part) for part in background[background.index("(") + 1 : -1].split(",")[:3]) / 3
            self.assertEqual(level < 128, dark, background)
        finally:
            browser.quit()
            server.stop()

    def test_phone_light(self):
        self.check(360, False)

    def test_wide_dark(self):
        self.check(1920, True)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__.strip())
    SITE, CLI = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
