"""The studio in headless Chromium, as an author uses it on a copy of the demo comic's sources: the
comic appears on the engine's own page, a text saved by another program shows in the studio's editor
and is built, a text the font cannot print is listed with its line and opens there, and a save over
a file changed on the disk meanwhile is refused, the disk's version kept. On the page view, dragging a
hotspot changes exactly the numbers of its story line, and undo puts the line back; a text typed too
long for the text area is marked at its character before it is saved. Playing from a page gives the
headless runner's pixels for --start at that page with the same flags; a soft lock the explorer finds
is listed at its story line, shows its page, and its path typed step by step into the engine's page
ends on the runner's screen for the same keys; the story map marks it and opens pages; the search
opens a source at its line; Publish writes what `publish` writes. It prints how long an outside save
takes to reach the studio, a drag and a saved keystroke to reach the page the engine draws (beside a
bare reload of the page view), a keystroke to be fitted, and the explorer's time on the changed
chapter within each build, each over a series of 20.

Usage: studio_tests.py TOOL DEMO_SOURCES WASM_BUILD
(Debian's python3 with python3-selenium, chromium and chromium-driver; see tests/web/run.) With
STUDIO_ONLY=Studio.test_a,Studio.test_b in the environment, only those run.
"""
import base64
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

TOOL, DEMO, ENGINE = sys.argv[1:4]
GAME = os.path.join(os.path.dirname(TOOL), "morvantis")
MESSAGES = "chapter1/messages.txt"
STORY = "chapter1/story.txt"
EGA_RGB = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
# Scene 3 stops wren's thread instead of leading back to scene 2: a soft lock once choice 2 of scene 2
# is taken.
LOOP = "  show message 9 picture 8 at 24,40\n  choice pass wren:3\n"
STOP = LOOP.replace("wren:3", "wren:0")
# Scene 0's text written in the story at the scene, in place of message 4 of messages.txt.
SHOWN = "  show message 4 picture 3 at 16,16\n"
WRITTEN = "  show text picture 3 at 16,16\n    {at 18,10}Dusk at Brindle market.\n    The gull flies off!\n"


def figures(what, delays):
    print("studio: %s in %.0f ms (median), %.0f ms (worst) of %d"
          % (what, statistics.median(delays), max(delays), len(delays)), file=sys.stderr)


class Studio(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp()
        self.source = os.path.join(self.scratch, "comic")
        shutil.copytree(DEMO, self.source)
        if self._testMethodName.startswith("test_a_soft_lock"):
            story = self.read_source(STORY)
            self.assertEqual(story.count(LOOP), 1)
            self.write_outside(STORY, story.replace(LOOP, STOP))
        if self._testMethodName.startswith("test_a_page_text_written"):
            story, messages = self.read_source(STORY), self.read_source(MESSAGES)
            self.assertEqual(story.count(SHOWN), 1)
            self.write_outside(STORY, story.replace(SHOWN, WRITTEN))
            self.write_outside(MESSAGES, messages[:messages.index("[4]\n")] + messages[messages.index("[5]\n"):])
        self.data = os.path.join(self.scratch, "data")
        self.published = os.path.join(self.scratch, "site")
        self.server = subprocess.Popen(
            [TOOL, "studio", self.source, self.data, "--no-open", "--engine", ENGINE,
             "--publish-to", self.published], stdout=subprocess.PIPE, text=True)
        line = self.server.stdout.readline()
        found = re.search(r"http://127\.0\.0\.1:\d+/\?token=[0-9a-f]+", line)
        self.assertIsNotNone(found, line)
        self.address = found.group(0)
        options = Options()
        for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--window-size=1500,850", "--user-data-dir=" + os.path.join(self.scratch, "profile")):
            options.add_argument(flag)
        if os.getuid() == 0:
            options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
        self.browser = webdriver.Chrome(options=options)
        self.browser.get(self.address)
        self.wait_for("document.getElementById('build').textContent.startsWith('build 1:')")

    def tearDown(self):
        self.browser.quit()
        self.server.terminate()
        self.server.wait()
        shutil.rmtree(self.scratch, ignore_errors=True)

    def wait_for(self, condition, seconds=30):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if self.browser.execute_script("return !!(" + condition + ")"):
                return
            time.sleep(0.02)
        self.fail("never: " + condition + " (the studio says: %s)"
                  % self.browser.execute_script("return document.getElementById('where').textContent"))

    def open_in_editor(self, path):
        self.wait_for("document.querySelector('#files div[data-path=\"%s\"]')" % path)
        self.browser.execute_script("document.querySelector('#files div[data-path=\"%s\"]').click()" % path)
        self.wait_for("document.getElementById('name').textContent === '%s'" % path)

    def editor(self):
        return self.browser.execute_script("return document.getElementById('text').value")

    def write_outside(self, path, text):
        with open(os.path.join(self.source, path), "w", encoding="utf-8") as f:
            f.write(text)

    def read_source(self, path):
        with open(os.path.join(self.source, path), encoding="utf-8") as f:
            return f.read()

    def test_the_comic_plays_on_the_engines_page_without_the_token_in_the_address(self):
        self.assertNotIn("token", self.browser.current_url)
        self.browser.find_element("id", "show-play").click()
        self.wait_for("document.querySelector('#page iframe')")
        self.browser.switch_to.frame(self.browser.find_element("css selector", "#page iframe"))
        self.wait_for("window.morvantisPage && window.morvantisPage.titleMs !== null")
        lit = self.browser.execute_script(
            "const c = document.getElementById('screen');"
            "const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;"
            "let n = 0; for (let i = 0; i < d.length; i += 4) n += (d[i] | d[i + 1] | d[i + 2]) ? 1 : 0;"
            "return n;")
        self.assertGreater(lit, 10000)

    def test_an_outside_save_shows_in_the_editor_and_is_built(self):
        self.open_in_editor(MESSAGES)
        original = self.editor()
        delays = []
        for n in range(20):
            started = time.monotonic()
            self.write_outside(MESSAGES, original.replace("The Gull and the Chart", "The Gull, take %d" % n))
            self.wait_for("document.getElementById('text').value.includes('The Gull, take %d')" % n)
            delays.append((time.monotonic() - started) * 1000)
        self.wait_for("document.getElementById('build').textContent.includes('texte1.bin')")
        figures("an outside save reaches the editor", delays)

    def test_a_text_the_font_cannot_print_is_listed_at_its_line_and_opens_there(self):
        self.open_in_editor(MESSAGES)
        text = self.editor().replace("The Gull and the Chart", "The Gull and the Ch\u20acrt")
        self.browser.execute_script(
            "const t = document.getElementById('text'); t.value = arguments[0];"
            "t.dispatchEvent(new Event('input'));", text)
        self.browser.find_element("id", "save").click()
        self.wait_for("[...document.querySelectorAll('#problems div')].some("
                      "d => d.textContent.startsWith('%s:3:'))" % MESSAGES)
        rows = self.browser.find_elements("css selector", "#problems div")
        row = next(r for r in rows if r.text.startswith(MESSAGES + ":3:"))
        self.open_in_editor("palette.txt")
        row.click()
        self.wait_for("document.getElementById('name').textContent === '%s'" % MESSAGES)
        selected = self.browser.execute_script(
            "const t = document.getElementById('text'); return t.value.slice(t.selectionStart, t.selectionEnd)")
        self.assertIn("Ch\u20acrt", selected)

    def test_a_save_over_a_file_changed_on_the_disk_is_refused(self):
        self.open_in_editor(MESSAGES)
        self.browser.execute_script(
            "const t = document.getElementById('text'); t.value = t.value.replace('Chart', 'Mine');"
            "t.dispatchEvent(new Event('input'));")
        on_disk = self.editor().replace("Mine", "Theirs")
        self.write_outside(MESSAGES, on_disk)
        self.wait_for("document.getElementById('note').textContent.includes('changed on the disk')")
        self.browser.find_element("id", "save").click()
        self.wait_for("document.getElementById('note').textContent.includes('not saved')")
        with open(os.path.join(self.source, MESSAGES), encoding="utf-8") as f:
            self.assertEqual(f.read(), on_disk)

    def shown(self):
        return self.browser.execute_script("return window.studio.shown")

    def box_of(self, target):
        return next(b for b in self.shown()["places"]["boxes"] if b["target"] == target)

    def drag(self, target, cells_right, cells_down):
        """Drags the box of `target` on the page view by whole pointer cells (8 x 8 screen pixels)."""
        scale = self.browser.execute_script("return document.getElementById('shot').width / 320")
        box = self.browser.find_element("css selector", '#boxes .box[data-target="%s"]' % target)
        ActionChains(self.browser).move_to_element(box).click_and_hold().move_by_offset(
            8 * cells_right * scale / 2, 8 * cells_down * scale / 2).move_by_offset(
            8 * cells_right * scale / 2, 8 * cells_down * scale / 2).release().perform()

    def test_dragging_a_hotspot_changes_exactly_the_numbers_of_its_line(self):
        self.wait_for("window.studio.shown && window.studio.shown.places.story === '%s'" % STORY)
        before = self.read_source(STORY)
        start = self.box_of("hotspot 7")
        self.drag("hotspot 7", 2, 1)
        self.wait_for("document.getElementById('where').textContent.startsWith('%s:')" % STORY)
        after = self.read_source(STORY)
        old_lines, new_lines = before.split("\n"), after.split("\n")
        self.assertEqual(len(old_lines), len(new_lines))
        changed = [n for n in range(len(old_lines)) if old_lines[n] != new_lines[n]]
        self.assertEqual(changed, [start["line"] - 1])
        old, new = old_lines[changed[0]], new_lines[changed[0]]
        self.assertEqual(re.sub(r"\d+", "#", old), re.sub(r"\d+", "#", new))
        self.assertEqual(new, "hotspot 7 at %d,%d to %d,%d actors wren pip"
                         % (start["x"] + 16, start["y"] + 8, start["x2"] + 16, start["y2"] + 8))
        # The rebuilt page view places the box where the source now says.
        self.wait_for("window.studio.shown.places.boxes.some(b => b.target === 'hotspot 7' && b.x === %d)"
                      % (start["x"] + 16))
        self.browser.find_element("id", "undo").click()
        self.wait_for("!document.getElementById('redo').disabled")
        self.assertEqual(self.read_source(STORY), before)
        redone = self.browser.execute_script("return performance.now()")
        self.browser.find_element("id", "redo").click()
        self.wait_for("!document.getElementById('undo').disabled")
        self.assertEqual(self.read_source(STORY), after)
        self.wait_for("window.studio.shown.at > %f && window.studio.shown.places.boxes.some("
                      "b => b.target === 'hotspot 7' && b.x === %d)" % (redone, start["x"] + 16))

        # From the end of a drag to the page view showing the rebuilt page with the box moved, beside a
        # bare reload of the same page view.
        delays, builds = [], []
        explored_before = self.browser.execute_script("return window.studio.explorations.length")
        for n in range(20):
            step = 1 if n % 2 == 0 else -1
            x = self.box_of("hotspot 7")["x"] + 8 * step
            self.drag("hotspot 7", step, 0)
            self.wait_for("window.studio.shown.places.boxes.some(b => b.target === 'hotspot 7' && b.x === %d)"
                          " && window.studio.shown.at > window.studio.released" % x)
            delays.append(self.browser.execute_script(
                "return window.studio.shown.at - window.studio.released"))
            builds.append(self.browser.execute_script("return lastBuild.build.ms"))
        reloads = [self.browser.execute_async_script(
            "const done = arguments[0]; const t = performance.now();"
            "showView().then(() => done(performance.now() - t))") for _ in range(20)]
        figures("a drag reaches the rebuilt page view", delays)
        figures("a bare reload of the page view", reloads)
        figures("the build within a drag (as the studio reports it)", builds)
        # Every drag changed chapter 1's story: some build after it explored chapter 1 again.
        explored = self.browser.execute_script(
            "return window.studio.explorations.slice(arguments[0]).filter(e => e.chapter === 1).map(e => e.ms)",
            explored_before)
        self.assertGreaterEqual(len(explored), 20)
        figures("the explorer on the changed chapter within that build", explored)

    def test_a_hotspot_resized_by_its_corner_changes_its_second_corner_alone(self):
        self.wait_for("window.studio.shown && window.studio.shown.places.story === '%s'" % STORY)
        before = self.read_source(STORY)
        start = self.box_of("hotspot 7")
        scale = self.browser.execute_script("return document.getElementById('shot').width / 320")
        corner = self.browser.find_element("css selector", '#boxes .box[data-target="hotspot 7"] .corner')
        ActionChains(self.browser).move_to_element(corner).click_and_hold().move_by_offset(
            8 * scale, 16 * scale).release().perform()
        self.wait_for("document.getElementById('where').textContent.startsWith('%s:')" % STORY)
        line = "hotspot 7 at %d,%d to %d,%d actors wren pip" % (
            start["x"], start["y"], start["x2"] + 8, start["y2"] + 16)
        old_line = before.split("\n")[start["line"] - 1]
        self.assertEqual(self.read_source(STORY), before.replace(old_line + "\n", line + "\n"))

    def shot_pixels(self):
        return self.browser.execute_script(
            "const s = document.getElementById('shot'); const c = document.createElement('canvas');"
            "c.width = s.naturalWidth; c.height = s.naturalHeight; c.getContext('2d').drawImage(s, 0, 0);"
            "return [c.width, c.height, c.toDataURL()]")

    def test_a_flag_unticked_shows_the_page_the_scene_shows_without_it(self):
        self.wait_for("window.studio.shown && window.studio.shown.places.story === '%s'" % STORY)
        self.browser.execute_script(
            "const s = document.getElementById('scene'); s.value = '1'; s.dispatchEvent(new Event('change'))")
        self.wait_for("window.studio.shown.places.scene === 1")
        flag = self.browser.find_element("css selector", '#flags input[data-flag="1"]')
        self.assertEqual(flag.find_element("xpath", "..").text.strip(), "thief_seen")
        self.assertTrue(flag.is_selected())
        with_flag = self.shot_pixels()
        self.assertEqual(with_flag[:2], [640, 200])
        self.assertEqual([b["target"] for b in self.shown()["places"]["boxes"] if b["kind"] == "picture"],
                         ["scene 1 show"])
        flag.click()
        self.wait_for("window.studio.shown.places.alternative === 1")
        pictures = [b for b in self.shown()["places"]["boxes"] if b["kind"] == "picture"]
        self.assertEqual([(b["target"], b["number"], b["x"], b["y"]) for b in pictures],
                         [("scene 1 otherwise", 3, 16, 16)])
        self.assertNotEqual(self.shot_pixels()[2], with_flag[2])

    def test_a_keystroke_saved_reaches_the_page_the_engine_draws(self):
        self.wait_for("window.studio.shown && window.studio.shown.places.story === '%s'" % STORY)
        self.open_in_editor(MESSAGES)
        area = self.browser.find_element("id", "text")
        self.browser.execute_script(
            "const t = arguments[0]; const at = t.value.indexOf('Dusk at') + 4; t.focus(); t.setSelectionRange(at, at);",
            area)
        original = self.read_source(MESSAGES)
        delays = []
        for n in range(20):
            before = self.shot_pixels()[2]
            area.send_keys("!" if n % 2 == 0 else Keys.BACKSPACE)
            area.send_keys(Keys.CONTROL, "s")
            # The page view is drawn again after every build: the first drawing that differs shows the
            # edit (a build already under way when the key was saved may come first, unchanged).
            end = time.monotonic() + 30
            shown = self.browser.execute_script("return window.studio.typed")
            while True:
                self.wait_for("window.studio.shown.at > %f" % shown)
                shown = self.browser.execute_script("return window.studio.shown.at")
                if self.shot_pixels()[2] != before:
                    break
                self.assertLess(time.monotonic(), end, "the page view never showed the edit")
            delays.append(self.browser.execute_script("return window.studio.shown.at - window.studio.typed"))
        self.assertEqual(self.read_source(MESSAGES), original)  # ten marks typed, ten taken back
        reloads = [self.browser.execute_async_script(
            "const done = arguments[0]; const t = performance.now();"
            "showView().then(() => done(performance.now() - t))") for _ in range(20)]
        figures("a keystroke saved reaches the page the engine draws", delays)
        figures("a bare reload of the page view", reloads)

    def test_a_text_typed_too_long_is_marked_at_its_character_before_saving(self):
        self.open_in_editor(MESSAGES)
        on_disk = self.read_source(MESSAGES)
        line = on_disk.split("\n")[2]
        self.assertEqual(line, "{at 18,10}The Gull and the Chart")
        area = self.browser.find_element("id", "text")
        self.browser.execute_script(
            "const t = arguments[0]; const at = t.value.indexOf(arguments[1]) + arguments[1].length;"
            "t.focus(); t.setSelectionRange(at, at);", area, line)
        delays = []
        tail = " and all of her kin!"
        for key in tail:
            area.send_keys(key)
            self.wait_for("window.studio.fitted && window.studio.fitted.at > window.studio.typed && "
                          "window.studio.fitted.source === document.getElementById('text').value")
            delays.append(self.browser.execute_script("return window.studio.fitted.at - window.studio.typed"))
        typed = line + tail
        # Columns 10-38 hold 29 glyphs after the 10 characters of {at 18,10}: the 30th leaves the area.
        column = len("{at 18,10}") + 30
        mark = self.browser.find_element("css selector", "#marks mark")
        self.assertEqual((mark.get_attribute("data-line"), mark.get_attribute("data-column")), ("3", str(column)))
        self.assertEqual(mark.text if mark.text else mark.get_attribute("textContent"), typed[column - 1])
        rows = [r.get_attribute("textContent") for r in self.browser.find_elements("css selector", "#findings div")]
        self.assertEqual(len(rows), 1, rows)
        self.assertTrue(rows[0].startswith("%s:3:%d: message 1 runs out of the text area" % (MESSAGES, column)),
                        rows[0])
        self.assertEqual(self.read_source(MESSAGES), on_disk)  # not saved: found as it was typed
        self.browser.find_element("css selector", "#findings div").click()
        self.assertEqual(self.browser.execute_script(
            "const t = document.getElementById('text'); return t.value.slice(t.selectionStart, t.selectionEnd)"),
            typed[column - 1])
        figures("a keystroke is fitted and marked", delays)

    def test_a_page_text_written_in_the_story_opens_there_and_is_fitted_and_saved_alone(self):
        self.wait_for("window.studio.shown")
        self.choose_scene(0)
        self.wait_for("document.querySelector('#page-texts button')")
        button = self.browser.find_element("css selector", "#page-texts button")
        self.assertEqual(button.text, "show text")
        button.click()
        self.wait_for("document.getElementById('name').textContent === '%s'" % STORY)
        on_disk = self.read_source(STORY)
        line = on_disk[:on_disk.index(WRITTEN)].count("\n") + 2  # the text's first line
        self.assertEqual(self.browser.execute_script(
            "const t = document.getElementById('text'); return t.value.slice(t.selectionStart, t.selectionEnd)"),
            "    {at 18,10}Dusk at Brindle market.")
        typed = on_disk.replace("Brindle", "Br\u20acndle")
        self.browser.execute_script(
            "const t = document.getElementById('text'); t.value = arguments[0];"
            "t.dispatchEvent(new Event('input'));", typed)
        self.wait_for("window.studio.fitted && window.studio.fitted.source === document.getElementById('text').value")
        rows = [r.get_attribute("textContent") for r in self.browser.find_elements("css selector", "#findings div")]
        self.assertEqual(rows, ["%s:%d:25: the font has no glyph for '\u20ac' (U+20AC)" % (STORY, line)])
        self.browser.find_element("id", "save").click()
        self.wait_for("document.getElementById('note').textContent === 'saved'")
        changed = [(a, b) for a, b in zip(on_disk.split("\n"), self.read_source(STORY).split("\n")) if a != b]
        self.assertEqual(changed, [("    {at 18,10}Dusk at Brindle market.", "    {at 18,10}Dusk at Br\u20acndle market.")])
        self.wait_for("[...document.querySelectorAll('#problems div')].some("
                      "d => d.textContent.startsWith('%s:%d:25:'))" % (STORY, line))

    def canvas_rgb(self):
        encoded = self.browser.execute_script(
            "const d = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 200).data;"
            "let s = ''; for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);"
            "return btoa(s);")
        return base64.b64decode(encoded)

    def headless_screen(self, start, flags):
        """The native runner's screen of a run started at `start` with `flags`, as the canvas's RGB."""
        data = os.path.join(self.scratch, "headless-data")
        shutil.rmtree(data, ignore_errors=True)
        shutil.copytree(self.data, data)
        raw = os.path.join(self.scratch, "screen.raw")
        command = [GAME, "--headless", "--data", data, "--start", start, "--screen-raw", raw]
        if flags:
            command += ["--flags", flags]
        subprocess.run(command, check=True)
        with open(raw, "rb") as f:
            return b"".join(EGA_RGB[n].to_bytes(3, "big") for n in f.read())

    def choose_scene(self, scene):
        self.browser.execute_script(
            "const s = document.getElementById('scene'); s.value = arguments[0]; s.dispatchEvent(new Event('change'))",
            str(scene))
        self.wait_for("window.studio.shown.places.scene === %d" % scene)

    def test_playing_from_a_page_shows_the_headless_runners_pixels(self):
        self.wait_for("window.studio.shown && window.studio.shown.places.story === '%s'" % STORY)
        # Scene 1 with its flag, and without it (its other page), each against the runner's --start.
        self.choose_scene(1)
        for untick in (False, True):
            with self.subTest(untick=untick):
                # The page view drawn again after the click: its chooser's flags are made anew.
                shown = self.browser.execute_script("return window.studio.shown.at")
                self.browser.find_element("id", "show-view").click()
                self.wait_for("window.studio.shown.at > %r && window.studio.shown.places.scene === 1" % shown)
                flag = self.browser.find_element("css selector", '#flags input[data-flag="1"]')
                if untick and flag.is_selected():
                    flag.click()
                    self.wait_for("window.studio.shown.places.alternative === 1")
                self.browser.find_element("id", "play-here").click()
                start = self.browser.execute_script("return play.start")
                flags = self.browser.execute_script("return play.flags")
                self.assertEqual(start, "1:1:2")  # wren's page 2 shows scene 1
                self.assertEqual(flags, None if untick else "1")
                frame = self.browser.find_element("css selector", "#page iframe")
                self.assertIn("start=1%3A1%3A2", frame.get_attribute("src"))
                expected = self.headless_screen(start, flags)
                self.browser.switch_to.frame(frame)
                try:
                    self.wait_for("window.morvantisPage && window.morvantisPage.waits > 0")
                    deadline = time.monotonic() + 10
                    while self.canvas_rgb() != expected and time.monotonic() < deadline:
                        time.sleep(0.05)
                    shown = self.canvas_rgb()
                finally:
                    self.browser.switch_to.default_content()
                differ = sum(1 for i in range(0, len(shown), 3) if shown[i:i + 3] != expected[i:i + 3])
                self.assertEqual(differ, 0, "%d of 128000 pixels differ from the headless screen" % differ)
        # The page refuses a start= that is not digits, names, colons and commas, and does not start.
        self.browser.get(self.address.split("/?")[0] + "/play/index.html?start=1;rm")
        self.wait_for("window.morvantisPage && window.morvantisPage.error !== null")
        self.assertIn("start=", self.browser.execute_script("return window.morvantisPage.error"))

    def test_a_soft_lock_finding_shows_its_page_and_its_path_plays_step_by_step(self):
        self.wait_for("document.querySelector('#found div[data-kind=\"soft lock\"][data-chapter=\"1\"]')")
        self.browser.find_element("id", "tab-findings").click()
        row = self.browser.find_element("css selector", '#found div[data-kind="soft lock"][data-chapter="1"]')
        scene = int(row.get_attribute("data-scene"))
        self.assertTrue(row.text.startswith(STORY + ":"), row.text)
        line = int(row.text.split(":")[1])
        self.assertEqual(self.read_source(STORY).split("\n")[line - 1], "scene %d" % scene)
        self.choose_scene(0)
        row.click()
        self.wait_for("window.studio.shown.places.scene === %d && document.getElementById('name').textContent"
                      " === '%s'" % (scene, STORY))
        # The path: the chapter started at its opening, each pick's keys typed into the engine's page.
        self.wait_for("document.querySelector('#page iframe')")
        self.assertIn("start=1&", self.browser.find_element("css selector", "#page iframe").get_attribute("src")
                      + "&")
        steps = self.browser.find_elements("css selector", "#steps button")
        self.assertGreater(len(steps), 1)
        self.browser.switch_to.frame(self.browser.find_element("css selector", "#page iframe"))
        self.wait_for("window.morvantisPage && window.morvantisPage.waits > 0")
        self.browser.switch_to.default_content()
        for n, step in enumerate(steps):
            self.assertTrue(step.is_enabled())
            step.click()
            self.wait_for("window.studio.stepped === %d" % (n + 1))
            self.browser.switch_to.frame(self.browser.find_element("css selector", "#page iframe"))
            self.wait_for("window.morvantisPage.bytesRead > 0")
            self.browser.switch_to.default_content()
        # After the last pick the engine shows the page the lock leads to: the screen the native runner
        # gives for the same keys from the chapter's opening.
        keys = " ".join(self.browser.execute_script(
            "return [...document.querySelectorAll('#steps button')].map(b => b.title)"))
        script = os.path.join(self.scratch, "path.keys")
        with open(script, "w", encoding="utf-8") as f:
            f.write(keys + "\n")
        data = os.path.join(self.scratch, "path-data")
        shutil.copytree(self.data, data)
        raw = os.path.join(self.scratch, "path.raw")
        subprocess.run([GAME, "--headless", "--data", data, "--start", "1", "--keys", script, "--screen-raw", raw],
                       check=True)
        with open(raw, "rb") as f:
            expected = b"".join(EGA_RGB[n].to_bytes(3, "big") for n in f.read())
        self.browser.switch_to.frame(self.browser.find_element("css selector", "#page iframe"))
        deadline = time.monotonic() + 10
        while self.canvas_rgb() != expected and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertTrue(self.canvas_rgb() == expected, "the path's last page differs from the runner's")
        self.assertNotEqual(expected, self.headless_screen("1", None))  # the picks did lead somewhere
        self.browser.switch_to.default_content()

        # The map marks the lock's page; a click on another page opens it in the page view.
        self.browser.find_element("id", "show-map").click()
        self.wait_for("document.querySelector('#map .node.lock[data-scene=\"%d\"]')" % scene)
        self.browser.execute_script(
            "document.querySelector('#map .node[data-scene=\"10\"]').dispatchEvent(new MouseEvent('click'))")
        self.wait_for("!document.getElementById('view').hidden && window.studio.shown.places.scene === 10")

    def test_a_search_finds_every_line_that_holds_the_words_and_opens_there(self):
        self.browser.find_element("id", "search").send_keys("wren pip")
        self.wait_for("document.querySelector('#results div')")
        rows = [r.get_attribute("textContent") for r in self.browser.find_elements("css selector", "#results div")]
        line = self.read_source(STORY).split("\n").index("hotspot 7 at 152,60 to 215,115 actors wren pip") + 1
        self.assertIn("%s:%d:39: hotspot 7 at 152,60 to 215,115 actors wren pip" % (STORY, line), rows)
        self.browser.execute_script(
            "[...document.querySelectorAll('#results div')].find(d => d.textContent.startsWith(arguments[0]))"
            ".click()", "%s:%d:" % (STORY, line))
        self.wait_for("document.getElementById('name').textContent === '%s'" % STORY)
        self.assertEqual(self.browser.execute_script(
            "const t = document.getElementById('text'); return t.value.slice(t.selectionStart, t.selectionEnd)"),
            "hotspot 7 at 152,60 to 215,115 actors wren pip")

    def test_publish_writes_the_page_publish_writes_to_the_folder_given_at_start(self):
        self.browser.find_element("id", "publish").click()
        self.wait_for("document.getElementById('published').textContent.startsWith('published to')")
        reference = os.path.join(self.scratch, "reference")
        subprocess.run([TOOL, "publish", self.data, reference, "--engine", ENGINE], check=True,
                       stdout=subprocess.DEVNULL)
        for folder, _, names in os.walk(reference):
            for name in names:
                ours = os.path.join(self.published, os.path.relpath(os.path.join(folder, name), reference))
                with open(os.path.join(folder, name), "rb") as a, open(ours, "rb") as b:
                    self.assertEqual(a.read(), b.read(), ours)


if __name__ == "__main__":
    only = os.environ.get("STUDIO_ONLY")
    result = unittest.main(defaultTest=only.split(",") if only else None, argv=sys.argv[:1], exit=False,
                           verbosity=2).result
    failed = len(result.failures) + len(result.errors)
    print("studio: %d passed, %d failed" % (result.testsRun - failed, failed))
    sys.exit(1 if failed else 0)
