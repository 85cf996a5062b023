"""The studio in headless Chromium, as an author uses it on a copy of the demo comic's sources: the
comic appears on the engine's own page, a text saved by another program shows in the studio's editor
and is built, a text the font cannot print is listed with its line and opens there, and a save over
a file changed on the disk meanwhile is refused, the disk's version kept. On the page view, dragging a
hotspot changes exactly the numbers of its story line, and undo puts the line back; a text typed too
long for the text area is marked at its character before it is saved. Playing from a page gives the
headless runner's pixels for --start at that page with the same flags; a soft lock the explorer finds
is listed at its story line, shows its page, and its path typed step by step into the engine's page
ends on the runner's screen for the same keys; the story map marks it and opens pages; the search
opens a source at its line; Publish writes what `publish` writes. The build's and the explorer's
findings are marked at their lines in the editor, and one chosen in a list is scrolled to; the map
lays the pages out by their moves, names the arrows by their choices and opens a page from its box.
It prints how long an outside save takes to reach the studio, a drag and a saved keystroke to reach
the page view (beside a bare reload of it) and the engine's own page in the Play iframe (beside a bare
reload of that page), a keystroke to be fitted, and the explorer's time on the changed chapter within
each build, each over a series of 20, with the machine's load.

Usage: studio_tests.py TOOL DEMO_SOURCES WASM_BUILD
(Debian's python3 with python3-selenium, chromium and chromium-driver; see tests/web/run.) With
STUDIO_ONLY=Studio.test_a,Studio.test_b in the environment, only those run.
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys
from selenium.common.exceptions import StaleElementReferenceException

from headless_chromium import canvas_rgb, start_chromium

TOOL, DEMO, ENGINE = sys.argv[1:4]
GAME = os.path.join(os.path.dirname(TOOL), "morvantis")
MESSAGES = "chapter1/messages.txt"
STORY = "chapter1/story.txt"
EGA_RGB = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
# Scene 3 stops wren's thread instead of leading back to scene 2: a soft lock once choice 2 of scene 2
# is taken.
LOOP = "  show message setback picture setback at 24,40\n  choice pass wren:question\n"
STOP = LOOP.replace("wren:question", "wren:0")
# Scene 0's text written in the story at the scene, in place of message 4 of messages.txt.
SHOWN = "  show message opening picture opening at 16,16\n"
WRITTEN = "  show text picture opening at 16,16\n    {at 18,10}Dusk at Brindle market.\n    The gull flies off!\n"
# A text has no name: the page that shows it while a flag is missing does so by its number.
OTHERWISE = ("  otherwise message opening ", "  otherwise message 4 ")


def figures(what, delays):
    print("studio: %s in %.0f ms (median), %.0f ms (worst) of %d (load %.2f)"
          % (what, statistics.median(delays), max(delays), len(delays), os.getloadavg()[0]), file=sys.stderr)


def fnv(rgb):
    """FNV-1a of the screen's RGB bytes, as ENGINE_PAGE_WATCH hashes the engine page's canvas."""
    h = 0x811C9DC5
    for b in rgb:
        h = ((h ^ b) * 16777619) & 0xFFFFFFFF
    return h


# Watches, on every frame, the canvas of the engine's page in the Play iframe until it holds the screen
# hashed arguments[0]: window.studioWatch.at is then the time it was first seen.
ENGINE_PAGE_WATCH = """
const wanted = arguments[0];
const watch = window.studioWatch = { wanted, at: null };
const hash = (d) => {
  let h = 0x811c9dc5;
  for (let i = 0; i < d.length; i += 4)
    for (let k = 0; k < 3; ++k) h = Math.imul(h ^ d[i + k], 16777619);
  return h >>> 0;
};
const look = () => {
  if (window.studioWatch !== watch) return;
  const frame = document.querySelector('#page iframe');
  const canvas = frame && frame.contentDocument && frame.contentDocument.getElementById('screen');
  if (canvas && hash(canvas.getContext('2d').getImageData(0, 0, 640, 200).data) === wanted)
    return (watch.at = performance.now());
  requestAnimationFrame(look);
};
requestAnimationFrame(look);
"""


class Studio(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp()
        self.source = os.path.join(self.scratch, "comic")
        if self._testMethodName.startswith("test_the_starter_comic"):
            subprocess.run([TOOL, "new", self.source], check=True, stdout=subprocess.DEVNULL)
        else:
            shutil.copytree(DEMO, self.source)
        if self._testMethodName.startswith("test_a_soft_lock"):
            story = self.read_source(STORY)
            self.assertEqual(story.count(LOOP), 1)
            self.write_outside(STORY, story.replace(LOOP, STOP))
        if self._testMethodName.startswith("test_a_page_text_written"):
            story, messages = self.read_source(STORY), self.read_source(MESSAGES)
            self.assertEqual(story.count(SHOWN), 1)
            self.write_outside(STORY, story.replace(SHOWN, WRITTEN).replace(*OTHERWISE))
            self.write_outside(MESSAGES, messages[:messages.index("[4 opening]\n")]
                               + messages[messages.index("[5 approach]\n"):])
        self.data = os.path.join(self.scratch, "data")
        self.published = os.path.join(self.scratch, "site")
        self.server = subprocess.Popen(
            [TOOL, "studio", self.source, self.data, "--no-open", "--engine", ENGINE,
             "--publish-to", self.published], stdout=subprocess.PIPE, text=True)
        line = self.server.stdout.readline()
        found = re.search(r"http://127\.0\.0\.1:\d+/\?token=[0-9a-f]+", line)
        self.assertIsNotNone(found, line)
        self.address = found.group(0)
        self.browser = start_chromium(os.path.join(self.scratch, "profile"), 1500, 850)
        self.browser.get(self.address)
        self.wait_for("document.getElementById('build').textContent.startsWith('build 1:')")

    def tearDown(self):
        self.browser.quit()
        self.server.terminate()
        self.server.wait()
        self.server.stdout.close()
        shutil.rmtree(self.scratch, ignore_errors=True)

    def wait_for(self, condition, *values, seconds=30):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if self.browser.execute_script("return !!(" + condition + ")", *values):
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

    def box_at(self, target, x):
        """The page view, drawn after the last drag's end, shows the box of `target` at `x`."""
        return ("window.studio.shown.at > window.studio.released && "
                "window.studio.shown.places.boxes.some(b => b.target === '%s' && b.x === %d)" % (target, x))

    def watch_engine_page(self, screen):
        self.browser.execute_script(ENGINE_PAGE_WATCH, fnv(screen))

    def engine_page_seen(self):
        self.wait_for("window.studioWatch.at !== null", seconds=60)
        return self.browser.execute_script("return window.studioWatch.at")

    def engine_page_reloads(self, screen):
        """20 bare reloads of the engine's page in the Play iframe, each until it shows `screen`."""
        reloads = []
        for _ in range(20):
            self.watch_engine_page(screen)
            begun = self.browser.execute_script(
                "const t = performance.now(); document.getElementById('page').dataset.address = '';"
                "showPlay(); return t")
            reloads.append(self.engine_page_seen() - begun)
        return reloads

    def drag(self, target, cells_right, cells_down):
        """Drags the box of `target` on the page view by whole pointer cells (8 x 8 screen pixels)."""
        scale = self.browser.execute_script("return document.getElementById('shot').width / 320")
        # A build that lands meanwhile draws the boxes again: the box is found again, the actions unsent.
        for tries in range(3):
            box = self.browser.find_element("css selector", '#boxes .box[data-target="%s"]' % target)
            try:
                ActionChains(self.browser).move_to_element(box).click_and_hold().move_by_offset(
                    8 * cells_right * scale / 2, 8 * cells_down * scale / 2).move_by_offset(
                    8 * cells_right * scale / 2, 8 * cells_down * scale / 2).release().perform()
                return
            except StaleElementReferenceException:
                if tries == 2:
                    raise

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
        self.assertEqual(new, "hotspot 7 fish_stall at %d,%d to %d,%d actors wren pip"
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

        # From the end of a drag to the engine's own page showing the page changed, "Play from here"
        # pressed as the drag ends (a picture's drag: a hotspot shows nothing), beside a bare reload of
        # that page. The screens are the runner's for the two places the drags alternate between.
        self.choose_scene(0)
        picture = "scene 0 show"
        x0 = self.box_of(picture)["x"]
        screens = {x0: self.headless_screen("1:1:1", None)}
        self.drag(picture, 1, 0)
        self.wait_for(self.box_at(picture, x0 + 8))
        screens[x0 + 8] = self.headless_screen("1:1:1", None)
        self.assertTrue(screens[x0] != screens[x0 + 8], "the picture moved shows no change")
        delays = []
        for n in range(20):
            x = x0 if n % 2 == 0 else x0 + 8
            self.watch_engine_page(screens[x])
            self.drag(picture, -1 if n % 2 == 0 else 1, 0)
            self.browser.execute_script("document.getElementById('play-here').click()")
            delays.append(self.engine_page_seen() - self.browser.execute_script("return window.studio.released"))
            self.assertEqual(self.browser.execute_script("return play.start"), "1:1:1")
            self.browser.find_element("id", "show-view").click()
            self.wait_for(self.box_at(picture, x))
        self.browser.execute_script("document.getElementById('play-here').click()")
        reloads = self.engine_page_reloads(screens[x0 + 8])
        figures("a drag reaches the engine's page (Play from here at the drag's end)", delays)
        figures("a bare reload of the engine's page", reloads)

    def test_a_hotspot_resized_by_its_corner_changes_its_second_corner_alone(self):
        self.wait_for("window.studio.shown && window.studio.shown.places.story === '%s'" % STORY)
        before = self.read_source(STORY)
        start = self.box_of("hotspot 7")
        scale = self.browser.execute_script("return document.getElementById('shot').width / 320")
        corner = self.browser.find_element("css selector", '#boxes .box[data-target="hotspot 7"] .corner')
        ActionChains(self.browser).move_to_element(corner).click_and_hold().move_by_offset(
            8 * scale, 16 * scale).release().perform()
        self.wait_for("document.getElementById('where').textContent.startsWith('%s:')" % STORY)
        line = "hotspot 7 fish_stall at %d,%d to %d,%d actors wren pip" % (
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
        delays = [self.save_key_and_see(area, "!" if n % 2 == 0 else Keys.BACKSPACE) for n in range(20)]
        self.assertEqual(self.read_source(MESSAGES), original)  # ten marks typed, ten taken back
        reloads = [self.browser.execute_async_script(
            "const done = arguments[0]; const t = performance.now();"
            "showView().then(() => done(performance.now() - t))") for _ in range(20)]
        figures("a keystroke saved reaches the page the engine draws", delays)
        figures("a bare reload of the page view", reloads)

        # The same keystrokes with the engine's own page playing from the page they change, each until
        # the Play iframe shows the runner's screen for the text as saved; beside a bare reload of it.
        screens = [self.headless_screen("1:1:1", None)]
        self.save_key_and_see(area, "!")
        screens.append(self.headless_screen("1:1:1", None))
        self.save_key_and_see(area, Keys.BACKSPACE)
        self.assertTrue(screens[0] != screens[1], "the keystroke shows no change")
        self.browser.find_element("id", "play-here").click()
        self.assertEqual(self.browser.execute_script("return play.start"), "1:1:1")
        delays = []
        for n in range(20):
            self.watch_engine_page(screens[1 - n % 2])
            # The engine's page may take the focus as it starts: the caret is put back each time.
            self.browser.execute_script(
                "const t = arguments[0]; const at = t.value.indexOf('Dusk') + 4 + arguments[1]; t.focus();"
                "t.setSelectionRange(at, at);", area, n % 2)
            area.send_keys("!" if n % 2 == 0 else Keys.BACKSPACE)
            area.send_keys(Keys.CONTROL, "s")
            delays.append(self.engine_page_seen() - self.browser.execute_script("return window.studio.typed"))
        self.assertEqual(self.read_source(MESSAGES), original)
        reloads = self.engine_page_reloads(screens[0])
        figures("a keystroke saved reaches the engine's page (Play)", delays)
        figures("a bare reload of the engine's page", reloads)

    def save_key_and_see(self, area, key):
        """Types `key` into the editor and saves; the time until the page view shows the page changed."""
        before = self.shot_pixels()[2]
        area.send_keys(key)
        area.send_keys(Keys.CONTROL, "s")
        # The page view is drawn again after every build: the first drawing that differs shows the edit
        # (a build already under way when the key was saved may come first, unchanged).
        end = time.monotonic() + 30
        shown = self.browser.execute_script("return window.studio.typed")
        while True:
            self.wait_for("window.studio.shown.at > %f" % shown)
            shown = self.browser.execute_script("return window.studio.shown.at")
            if self.shot_pixels()[2] != before:
                break
            self.assertLess(time.monotonic(), end, "the page view never showed the edit")
        return self.browser.execute_script("return window.studio.shown.at - window.studio.typed")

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
        return canvas_rgb(self.browser)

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
                # The page view drawn after the click, its flags' boxes made afresh.
                clicked = self.browser.execute_script("return performance.now()")
                self.browser.find_element("id", "show-view").click()
                self.wait_for("window.studio.shown.at > %f && window.studio.shown.places.scene === 1" % clicked)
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
        self.assertRegex(self.read_source(STORY).split("\n")[line - 1], r"^scene %d [a-z_]+$" % scene)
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

    def marked_line(self, line):
        """Where the editor draws a line's marks: the line each sits at, and whether it is in view."""
        return self.browser.execute_script("""
            const t = document.getElementById('text'), s = getComputedStyle(t), box = t.getBoundingClientRect();
            const height = parseFloat(s.lineHeight), top = box.top + parseFloat(s.paddingTop) - t.scrollTop;
            const lineAt = (r) => Math.floor((r.top + r.height / 2 - top) / height) + 1;
            const found = document.querySelector('#lines .found[data-line="' + arguments[0] + '"]');
            const gutter = document.querySelector('#gutter div[data-line="' + arguments[0] + '"]');
            const at = top + (arguments[0] - 1) * height;
            return { found: lineAt(found.getBoundingClientRect()), gutter: lineAt(gutter.getBoundingClientRect()),
                     message: found.nextSibling.textContent, title: gutter.title,
                     shown: at >= box.top && at + height <= box.top + t.clientHeight };""", line)

    def test_findings_are_marked_at_their_lines_and_one_chosen_is_scrolled_to(self):
        story = self.read_source(STORY)
        picture = "  otherwise message helper_prepares picture helper at 16,24\n  sets helper_done"
        self.assertEqual(story.count(picture), 1)
        broken = story.replace(LOOP, STOP).replace(picture, picture.replace("picture helper", "picture 9"))
        lines = broken.split("\n")
        picture_line = lines.index("  otherwise message helper_prepares picture 9 at 16,24") + 1
        lock_line = lines.index("scene 2 question") + 1
        self.open_in_editor(STORY)
        self.write_outside(STORY, broken)
        self.wait_for("document.getElementById('text').value === arguments[0] && "
                      "window.studio.marked.marks.some(m => m.line === %d) && "
                      "window.studio.marked.marks.some(m => m.line === %d)" % (picture_line, lock_line), broken)
        marks = {m["line"]: m for m in self.browser.execute_script("return window.studio.marked.marks")}
        # The build's problem at its character; the explorer's soft lock at the scene's line.
        self.assertEqual(lines[picture_line - 1][marks[picture_line]["column"] - 1], "9")
        self.assertEqual(self.browser.execute_script(
            "return document.querySelector('#lines .found[data-line=\"%d\"] .at').textContent" % picture_line), "9")
        self.assertTrue(any("picture 9 is not in" in t for t in marks[picture_line]["texts"]), marks)
        self.assertTrue(any("can no longer end" in t for t in marks[lock_line]["texts"]), marks)
        lock = self.marked_line(lock_line)
        self.assertEqual((lock["found"], lock["gutter"]), (lock_line, lock_line))
        self.assertIn("can no longer end", lock["message"])
        self.assertIn("%s:%d: " % (STORY, lock_line), lock["title"])

        # The picture's line is below the editor's end until its problem is chosen.
        self.browser.execute_script("document.getElementById('text').scrollTop = 0")
        self.assertFalse(self.marked_line(picture_line)["shown"])
        self.browser.execute_script(
            "[...document.querySelectorAll('#problems div')].find(d => d.textContent.startsWith(arguments[0]))"
            ".click()", "%s:%d:" % (STORY, picture_line))
        self.wait_for("document.getElementById('text').scrollTop > 0")
        shown = self.marked_line(picture_line)
        self.assertTrue(shown["shown"], shown)
        self.assertEqual((shown["found"], shown["gutter"]), (picture_line, picture_line))
        self.assertIn("picture 9 is not in", shown["message"])
        self.assertIn("%s:%d:%d: picture 9" % (STORY, picture_line, marks[picture_line]["column"]), shown["title"])

        # Mended, the next build takes the marks away.
        generation = self.browser.execute_script("return window.studio.marked.generation")
        self.write_outside(STORY, story)
        self.wait_for("window.studio.marked.generation > %d && !window.studio.marked.marks.length" % generation)
        self.assertEqual(self.browser.execute_script("return document.querySelectorAll('#gutter div[data-line]').length"), 0)

    def test_the_map_lays_pages_out_by_their_moves_and_a_box_opens_its_page(self):
        self.wait_for("window.studio.shown && window.studio.shown.places.story === '%s'" % STORY)
        self.browser.find_element("id", "show-map").click()
        self.wait_for("document.querySelector('#map .node[data-scene=\"5\"]')")
        boxes = {b["scene"]: b for b in self.browser.execute_script("""
            return [...document.querySelectorAll('#map .node')].map((g) => {
              const r = g.getBoundingClientRect();
              return { scene: Number(g.dataset.scene), column: Number(g.dataset.column), left: r.left, right: r.right,
                       top: r.top, bottom: r.bottom, picture: g.querySelector('image').getAttribute('href'),
                       text: [...g.querySelectorAll('text')].map((t) => t.textContent).join(' | ') };
            })""")}
        # By the moves from wren's and pip's first pages; scene 3's move back to 2 does not count.
        self.assertEqual({s: b["column"] for s, b in boxes.items()},
                         {0: 0, 1: 1, 2: 2, 3: 3, 4: 3, 5: 4, 10: 0, 11: 1, 12: 2})
        for a in boxes.values():
            self.assertEqual(a["picture"], "/api/preview?chapter=1&scene=%d" % a["scene"])
            for b in boxes.values():
                if a["column"] < b["column"]:
                    self.assertLess(a["right"], b["left"])
                if a is not b:
                    apart = (a["right"] <= b["left"] or b["right"] <= a["left"] or a["bottom"] <= b["top"]
                             or b["bottom"] <= a["top"])
                    self.assertTrue(apart, (a, b))
        self.assertIn("scene 0 opening | Dusk at Brindle", boxes[0]["text"])
        # Scene 2's choices name its arrows, between its box and the next column.
        names = self.browser.execute_script("""
            return [...document.querySelectorAll('#map text.choice[data-from="2"]')].map((t) => {
              const r = t.getBoundingClientRect();
              return { to: Number(t.dataset.to), text: t.textContent, left: r.left, right: r.right };
            })""")
        by_target = {n["to"]: n for n in names}
        self.assertIn("Snatch the chart", by_target[3]["text"])
        self.assertIn("Hold out a fish", by_target[4]["text"])
        for n in names:
            self.assertLess(boxes[2]["right"], n["left"] + 1)
            self.assertLess(n["right"], boxes[3]["left"] + 1)
        self.assertTrue(self.browser.execute_script(
            "return !!document.querySelector('#map path.arrow.back[data-from=\"3\"][data-to=\"2\"]')"))
        self.browser.find_element("css selector", '#map .node[data-scene="4"] image').click()
        self.wait_for("!document.getElementById('view').hidden && window.studio.shown.places.scene === 4")
        self.wait_for("document.getElementById('name').textContent === '%s'" % STORY)
        self.assertEqual(self.browser.execute_script(
            "const t = document.getElementById('text'); return t.value.slice(t.selectionStart, t.selectionEnd)"),
            "scene 4 outcome")

    def test_a_search_finds_every_line_that_holds_the_words_and_opens_there(self):
        self.browser.find_element("id", "search").send_keys("wren pip")
        self.wait_for("document.querySelector('#results div')")
        rows = [r.get_attribute("textContent") for r in self.browser.find_elements("css selector", "#results div")]
        hotspot = "hotspot 7 fish_stall at 152,60 to 215,115 actors wren pip"
        line = self.read_source(STORY).split("\n").index(hotspot) + 1
        self.assertIn("%s:%d:50: %s" % (STORY, line, hotspot), rows)
        self.browser.execute_script(
            "[...document.querySelectorAll('#results div')].find(d => d.textContent.startsWith(arguments[0]))"
            ".click()", "%s:%d:" % (STORY, line))
        self.wait_for("document.getElementById('name').textContent === '%s'" % STORY)
        self.assertEqual(self.browser.execute_script(
            "const t = document.getElementById('text'); return t.value.slice(t.selectionStart, t.selectionEnd)"),
            hotspot)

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


    def test_the_starter_comics_page_view_labels_and_picks_by_name(self):
        """On the starter comic `new` writes, every place shows its name beside its number."""
        self.wait_for("window.studio.shown && window.studio.shown.places.story === '%s'" % STORY)
        scenes = self.browser.execute_script(
            "return [...document.querySelectorAll('#scene option')].map((o) => o.textContent)")
        self.assertEqual(scenes, ["0 quay", "1 lamp_room", "2 nest"])
        self.browser.execute_script(
            "const s = document.getElementById('scene'); s.value = '1'; s.dispatchEvent(new Event('change'))")
        self.wait_for("window.studio.shown.places.scene === 1")
        labels = self.browser.execute_script(
            "return Object.fromEntries([...document.querySelectorAll('#boxes .box')].map("
            "(b) => [b.dataset.target, b.querySelector('span').textContent]))")
        self.assertEqual(labels["hotspot 7"], "7 door (keeper gull)")
        self.assertEqual(labels["hotspot 5"], "5 continue")
        self.assertEqual(labels["scene 1 show"], "picture 4 lamp")
        choices = self.browser.execute_script(
            "return [...document.querySelectorAll('#choice option')].map((o) => o.textContent)")
        self.assertEqual(choices, ["1 light_it", "2 go_down"])


if __name__ == "__main__":
    only = os.environ.get("STUDIO_ONLY")
    result = unittest.main(defaultTest=only.split(",") if only else None, argv=sys.argv[:1], exit=False,
                           verbosity=2).result
    failed = len(result.failures) + len(result.errors)
    print("studio: %d passed, %d failed" % (result.testsRun - failed, failed))
    sys.exit(1 if failed else 0)
