"""The published demo page in headless Chromium, played with real key events and checked against the
native headless runner's screen of the same keys: the canvas's pixels, a save that outlives a reload,
storage that holds no saved game or refuses a save, the slots listed over the canvas while the game
asks for one (with the picture kept in storage beside a slot), and the one-file page opened from a file: URL. The whole walkthrough with a save, a restore, the music
switched off and on, a declined quit and the ending left, and the disk-error prompt of a missing file,
resume the game from every kind of key wait it has: they play both in the page and in the page built
with Asyncify's assertions (CHECK_SITE_DIR), which traps if the game sleeps through a function that
Asyncify left uninstrumented. The mouse (and a finger) walk the pointer as the window's does, the
tick's clock holds in a hidden tab and runs on after a stall without a burst, and the player's mute and
hints are kept for the next load unless the address chooses for one.

Usage: page_tests.py NATIVE_GAME SITE_DIR SINGLE_FILE_PAGE DATA_DIR WALKTHROUGH CHECK_SITE_DIR
(Debian's python3 with python3-selenium, chromium and chromium-driver; see tests/web/run.)
"""
import base64
import json
import functools
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions import interaction
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.pointer_input import PointerInput
from selenium.webdriver.common.keys import Keys

from headless_chromium import canvas_rgb, start_chromium

GAME, SITE, SINGLE_FILE, DATA, WALKTHROUGH, CHECK_SITE = sys.argv[1:7]

# The standard EGA colours (machine/ega.h), as the canvas shows the colour numbers.
EGA_RGB = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]

# Key script names as WebDriver keys, and how many bytes the game reads for each.
NAMED_KEYS = {
    "space": (Keys.SPACE, 1), "enter": (Keys.RETURN, 1), "esc": (Keys.ESCAPE, 1),
    "up": (Keys.ARROW_UP, 2), "down": (Keys.ARROW_DOWN, 2), "left": (Keys.ARROW_LEFT, 2),
    "right": (Keys.ARROW_RIGHT, 2), "home": (Keys.HOME, 2), "end": (Keys.END, 2),
    "pgup": (Keys.PAGE_UP, 2), "pgdn": (Keys.PAGE_DOWN, 2), "f1": (Keys.F1, 2), "f2": (Keys.F2, 2),
}
# The BIOS keyboard buffer holds 15 keystrokes: a long script is typed in pieces no longer.
TYPEAHEAD = 15
# The timer tick, in milliseconds, and the most ticks the page runs at once after a stall (page.js).
TICK_MS = 65536 / 1193182 * 1000
MOST_TICKS_AT_ONCE = 2


def script_tokens(path):
    tokens = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            tokens += line.split("#", 1)[0].split()
    return tokens


def as_webdriver_keys(tokens):
    keys, count = [], 0
    for token in tokens:
        if token.lower() in NAMED_KEYS:
            key, n = NAMED_KEYS[token.lower()]
        elif len(token) == 1:
            key, n = token, 1
        else:
            raise ValueError("no key event for " + token)
        keys.append(key)
        count += n
    return keys, count


def headless_screen(data_dir, tokens, scratch):
    """The native runner's screen of `tokens`, as the canvas's RGB bytes."""
    keys = os.path.join(scratch, "keys")
    raw = os.path.join(scratch, "screen.raw")
    with open(keys, "w", encoding="utf-8") as f:
        f.write(" ".join(tokens) + "\n")
    subprocess.run([GAME, "--headless", "--data", data_dir, "--keys", keys, "--screen-raw", raw], check=True)
    with open(raw, "rb") as f:
        numbers = f.read()
    return b"".join(EGA_RGB[n].to_bytes(3, "big") for n in numbers)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    served = []  # (path, status) of every request answered, in order

    def log_message(self, *args):
        pass

    def log_request(self, code="-", size="-"):
        QuietHandler.served.append((self.path, int(code)))


class Page(unittest.TestCase):
    servers = []

    @classmethod
    def serve(cls, site):
        """The URL of the site's page, served from 127.0.0.1 until the tests end."""
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=site))
        threading.Thread(target=server.serve_forever, daemon=True).start()
        cls.servers.append(server)
        return "http://127.0.0.1:%d/index.html" % server.server_address[1]

    @classmethod
    def setUpClass(cls):
        cls.url = cls.serve(SITE)
        cls.check_url = cls.serve(CHECK_SITE)
        cls.walkthrough = script_tokens(WALKTHROUGH)

    @classmethod
    def tearDownClass(cls):
        for server in cls.servers:
            server.shutdown()
            server.server_close()

    def setUp(self):
        self.scratch = tempfile.mkdtemp()
        self.browser = start_chromium(os.path.join(self.scratch, "profile"), 1024, 768,
                                      "--allow-file-access-from-files")

    def tearDown(self):
        self.browser.quit()
        shutil.rmtree(self.scratch, ignore_errors=True)

    def open(self, url):
        self.browser.get(url)
        self.wait_for("window.morvantisPage && window.morvantisPage.titleMs !== null")

    def wait_for(self, condition, seconds=30):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            error = self.browser.execute_script("return window.morvantisPage && window.morvantisPage.error")
            self.assertIsNone(error)
            if self.browser.execute_script("return " + condition):
                return
            time.sleep(0.05)
        self.fail("the page never got to: " + condition)

    def type(self, tokens):
        """Sends the keys as real key events and waits until the game has read every byte of them."""
        keys, count = as_webdriver_keys(tokens)
        read_before = self.browser.execute_script("return window.morvantisPage.bytesRead")
        ActionChains(self.browser).send_keys(*keys).perform()
        self.wait_for("window.morvantisPage.bytesRead >= %d" % (read_before + count))
        self.assertEqual(self.browser.execute_script("return window.morvantisPage.bytesRead"), read_before + count)

    def type_in_pieces(self, tokens):
        for start in range(0, len(tokens), TYPEAHEAD):
            self.type(tokens[start:start + TYPEAHEAD])

    def cell_offset(self, row, column):
        """The middle of pointer cell (row, column) as an offset from the middle of the canvas."""
        box = self.browser.execute_script("return document.getElementById('screen').getBoundingClientRect().toJSON()")
        x = (column * 16 + 8) * box["width"] / 640 - box["width"] / 2
        y = (row * 8 + 4) * box["height"] / 200 - box["height"] / 2
        return int(x), int(y)

    def mouse_to(self, row, column, click=False):
        chain = ActionChains(self.browser).move_to_element_with_offset(
            self.browser.find_element("id", "screen"), *self.cell_offset(row, column))
        (chain.click() if click else chain).perform()

    def tap(self, row, column):
        actions = ActionBuilder(self.browser, mouse=PointerInput(interaction.POINTER_TOUCH, "finger"))
        actions.pointer_action.move_to(self.browser.find_element("id", "screen"), *self.cell_offset(row, column))
        actions.pointer_action.pointer_down().pointer_up()
        actions.perform()

    def tap_button(self, label):
        """A finger on the touch bar's button of that label."""
        button = self.browser.find_element("xpath", "//div[@id='touch']/button[text()='%s']" % label)
        self.assertTrue(button.is_displayed(), label)
        read = self.progress("bytesRead")
        actions = ActionBuilder(self.browser, mouse=PointerInput(interaction.POINTER_TOUCH, "finger"))
        actions.pointer_action.move_to(button).pointer_down().pointer_up()
        actions.perform()
        return read

    def phone(self, width, height):
        self.browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 3, "mobile": True})
        self.browser.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True})

    def progress(self, name):
        return self.browser.execute_script("return window.morvantisPage." + name)

    def wait_for_screen(self, expected, seconds=10):
        deadline = time.monotonic() + seconds
        while self.canvas_rgb() != expected and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assert_same_screen(self.canvas_rgb(), expected)

    def canvas_rgb(self):
        return canvas_rgb(self.browser)

    def assert_same_screen(self, canvas, expected):
        self.assertEqual(len(canvas), len(expected))
        if canvas != expected:
            differ = sum(1 for i in range(0, len(canvas), 3) if canvas[i:i + 3] != expected[i:i + 3])
            self.fail("%d of 128000 pixels differ from the headless screen" % differ)

    def data_copy(self, name):
        copy = os.path.join(self.scratch, name)
        shutil.copytree(DATA, copy)
        return copy

    def test_first_keys_of_the_walkthrough_show_the_headless_pixels(self):
        self.open(self.url)
        title = self.canvas_rgb()
        self.assert_same_screen(title, headless_screen(self.data_copy("title"), [], self.scratch))
        first = self.walkthrough[:self.walkthrough.index("Enter", 60) + 1]  # a few pages in
        self.type(first)
        shown = self.canvas_rgb()
        self.assertNotEqual(shown, title)
        self.assert_same_screen(shown, headless_screen(self.data_copy("first"), first, self.scratch))

    def test_the_whole_canvas_is_seen_on_a_phone_held_either_way(self):
        for width, height in ((390, 844), (844, 390)):
            self.phone(width, height)
            self.open(self.url)
            box = self.browser.execute_script(
                "const r = document.getElementById('screen').getBoundingClientRect();"
                "const v = document.documentElement;"
                "return [r.left, r.top, r.right, r.bottom, v.clientWidth, v.clientHeight];")
            left, top, right, bottom, seen_width, seen_height = box
            self.assertEqual((seen_width, seen_height), (width, height), box)
            self.assertTrue(left >= 0 and top >= 0 and right <= width + 0.5 and bottom <= height + 0.5, box)
            # The 4:3 shape, filling the viewport's narrower side.
            self.assertAlmostEqual((right - left) / (bottom - top), 4 / 3, places=2)
            self.assertAlmostEqual(max(right - left, (bottom - top) * 4 / 3), min(width, height * 4 / 3), delta=1)
            # The touch bar is on the screen too, and covers none of the picture.
            bar = self.browser.execute_script("return document.getElementById('touch').getBoundingClientRect().toJSON()")
            self.assertTrue(bar["width"] > 0 and bar["height"] > 0, bar)
            self.assertTrue(bar["left"] >= 0 and bar["top"] >= 0 and bar["right"] <= width + 0.5
                            and bar["bottom"] <= height + 0.5, bar)
            self.assertTrue(bar["left"] >= right - 0.5 or bar["top"] >= bottom - 0.5, (bar, box))

    def test_the_url_gives_the_players_choices_as_the_engine_reads_them(self):
        # ?aspect=square reaches the engine as --aspect square (host/player_options.h), which its window
        # tells the page; a value the option does not take is left out, and the shape stays 4:3.
        for query, shape in (("?aspect=square", 640 / 400), ("?aspect=round", 4 / 3), ("?aspect=4:3", 4 / 3)):
            self.open(self.url + query)
            width, height = self.browser.execute_script(
                "const r = document.getElementById('screen').getBoundingClientRect(); return [r.width, r.height];")
            self.assertAlmostEqual(width / height, shape, places=2, msg=query)

    def test_the_touch_bar_saves_restores_and_quits_as_the_keys_do(self):
        # A few pages in by the keys, saved into slot 3 by the bar, on a page further, restored from
        # slot 3 and quit by the bar: the game ends in the state of the same keys typed headless (but
        # for the clock's readings: the page's ticks ran in real time) and shows the same picture.
        self.phone(390, 844)
        first = self.walkthrough[:self.walkthrough.index("Enter") + 1]
        further = self.walkthrough[len(first):self.walkthrough.index("Enter", len(first)) + 1]
        self.open(self.url + "?record")
        self.assertFalse(self.browser.find_element("xpath", "//div[@id='touch']/button[text()='3']").is_displayed())
        self.type_in_pieces(first)
        for labels, keys in ((["Save", "3"], ["s", "3"]), (None, further), (["Restore", "3"], ["c", "3"]),
                             (["Music"], ["F1"]), (["Quit", "No"], ["Esc", "n"])):
            if labels is None:
                self.type_in_pieces(keys)
                continue
            for label in labels:
                read = self.tap_button(label)
                self.wait_for("window.morvantisPage.bytesRead > %d" % read)
        self.tap_button("Quit")
        self.tap_button("Yes")
        self.wait_for("window.morvantisPage.ended && window.morvantisPage.recorded('state') !== null")
        keys = first + ["s", "3"] + further + ["c", "3", "F1", "Esc", "n", "Esc", "y"]
        data = self.data_copy("touch")
        expected_screen = headless_screen(data, keys, self.scratch)
        self.assert_same_screen(self.canvas_rgb(), expected_screen)
        state_path = os.path.join(self.scratch, "touch.json")
        subprocess.run([GAME, "--headless", "--data", self.data_copy("touch-state"), "--keys",
                        os.path.join(self.scratch, "keys"), "--state-json", state_path], check=True)
        with open(state_path, encoding="utf-8") as f:
            expected = json.load(f)
        state = json.loads(self.browser.execute_script("return window.morvantisPage.recorded('state')"))
        self.assertEqual(state["end"], "quit")
        # The tune's place and the ticks follow the clock; that the music is off is the keys' doing.
        for timed in (state, expected):
            del timed["ticks"]
            timed["music"] = {"enabled": timed["music"]["enabled"]}
        self.maxDiff = None
        self.assertEqual(state, expected)

    def test_the_tune_reaches_the_audio_output_once_a_key_is_pressed(self):
        self.open(self.url)
        self.type(["Space"])
        # A second of sound, as the chapter's tune plays at the speaker renderer's level (0.25).
        self.wait_for("window.morvantisPage.samplesQueued >= 48000", seconds=10)
        self.assertGreater(self.browser.execute_script("return window.morvantisPage.loudest"), 0.1)

    def test_a_save_made_in_the_page_loads_after_a_reload(self):
        line = self.walkthrough[:self.walkthrough.index("Enter") + 1]
        self.open(self.url)
        self.type(line + ["s", "3"])
        stored = self.browser.execute_script(
            "return Object.keys(localStorage).filter(k => k.endsWith(':qavo3')).length")
        self.assertEqual(stored, 1)
        self.browser.refresh()
        self.open(self.url)
        self.type(["Space", "c", "3"])
        restored = self.canvas_rgb()

        saved = self.data_copy("saved")
        headless_screen(saved, line + ["s", "3"], self.scratch)
        self.assert_same_screen(restored, headless_screen(saved, ["Space", "c", "3"], self.scratch))
        # Without the save the same keys show something else, so the check above sees a lost save.
        self.assertNotEqual(restored, headless_screen(self.data_copy("unsaved"), ["Space", "c", "3"], self.scratch))

    def slot_key(self, digit):
        return self.browser.execute_script("return 'morvantis:' + window.morvantisComic.id + ':qavo' + arguments[0]",
                                           digit)

    def saved_slot(self, name, keys):
        """A data copy in which the native runner has played `keys`, and the slot 3 they saved."""
        data = self.data_copy(name)
        headless_screen(data, keys, self.scratch)
        with open(os.path.join(data, "qavo3"), "rb") as f:
            return data, f.read()

    def test_saved_games_in_storage_that_are_none_leave_their_slots_empty(self):
        # Any page of the origin can write the page's storage. A slot that holds no saved game is
        # restored as a missing one is, with the disk-error prompt, and the page plays on.
        slot = self.saved_slot("slot", self.walkthrough[:self.walkthrough.index("Enter") + 1] + ["s", "3"])[1]
        planted = {
            "1": "%%%",  # not base64
            "2": base64.b64encode(slot * 3000).decode(),  # a megabyte whose first 340 bytes are a good slot
            "3": base64.b64encode(slot[:200]).decode(),  # short
            "4": base64.b64encode(b"\xff" * len(slot)).decode(),  # values outside the story's limits
        }
        self.open(self.url)
        for digit, text in planted.items():
            self.browser.execute_script("localStorage.setItem(arguments[0], arguments[1])", self.slot_key(digit), text)
        self.browser.refresh()
        self.open(self.url)
        empty = self.data_copy("empty")
        keys = ["Space"]
        self.type(keys)
        for digit in planted:
            with self.subTest(digit):
                self.type(["c", digit])
                keys += ["c", digit]
                self.assert_same_screen(self.canvas_rgb(), headless_screen(empty, keys, self.scratch))
                self.type(["x", "x"])
                keys += ["x", "x"]

    def test_a_save_the_browser_refuses_shows_the_disk_error_and_keeps_the_old_slot(self):
        # The page saves into slot 3, then after a reload the browser refuses the next save to it. The
        # native runner shows the same over a write-protected slot 3.
        first = self.walkthrough[:self.walkthrough.index("Enter") + 1] + ["s", "3"]
        protected = self.saved_slot("protected", first)[0]
        os.chmod(os.path.join(protected, "qavo3"), 0o444)
        refusals = {
            "storage full": "Storage.prototype.setItem = function () {"
                            " throw new DOMException('full', 'QuotaExceededError'); };",
            "storage denied": "Object.defineProperty(window, 'localStorage', {"
                              " get() { throw new DOMException('denied', 'SecurityError'); } });",
        }
        for name, refuse in refusals.items():
            with self.subTest(name):
                self.open(self.url)
                self.browser.execute_script("localStorage.clear()")
                self.type(first)
                key = self.slot_key(3)
                old = self.browser.execute_script("return localStorage.getItem(arguments[0])", key)
                self.assertIsNotNone(old)
                self.browser.refresh()
                self.open(self.url)
                self.browser.execute_script("window.storageBefore = localStorage;" + refuse)
                keys = ["Space", "s", "3"]
                self.type(keys)
                self.assert_same_screen(self.canvas_rgb(), headless_screen(protected, keys, self.scratch))
                self.assertEqual(self.browser.execute_script("return storageBefore.getItem(arguments[0])", key), old)
                # The game's own slot is the old one too: restoring it shows the first save's state.
                keys += ["x", "x", "c", "3"]
                self.type(keys[3:])
                self.assert_same_screen(self.canvas_rgb(), headless_screen(protected, keys, self.scratch))
                self.assertIsNone(self.progress("error"))

    def test_a_click_walks_the_pointer_there_and_picks_as_the_keys_would(self):
        # The title has no pointer: a tap or a click there is Enter. Then a click walks the pointer from
        # where it is with the very keys of the walkthrough's first pick (the diagonal first), and picks.
        first_pick = self.walkthrough[:self.walkthrough.index("Enter") + 1]
        assert first_pick[0] == "Space"
        cell = (1 + first_pick.count("PgDn"), 1 + first_pick.count("PgDn") + first_pick.count("Right"))
        keys = ["Enter"] + first_pick[1:]
        for name, title_pick in (("tap", self.tap), ("click", lambda row, column: self.mouse_to(row, column, True))):
            with self.subTest(name):
                self.open(self.url)
                title_pick(*cell)
                self.wait_for_screen(headless_screen(self.data_copy("title-" + name), ["Enter"], self.scratch))
                self.assertEqual(self.progress("bytesRead"), 1)
                self.mouse_to(*cell, click=True)
                self.wait_for_screen(headless_screen(self.data_copy("pick-" + name), keys, self.scratch))
                self.assertEqual(self.progress("bytesRead"), as_webdriver_keys(keys)[1])

    def test_a_game_pad_plays_the_walkthroughs_first_pick_as_its_keys(self):
        # A virtual pad in the standard mapping, as the Gamepad API gives it: A leaves the title (Enter),
        # the d-pad's down and right together step the diagonal (PgDn), right alone Right, and A picks.
        # Each press is held until the game has read its key and let go before the next.
        first_pick = self.walkthrough[:self.walkthrough.index("Enter") + 1]
        self.open(self.url)
        self.browser.execute_script(
            "window.virtualPad = { id: 'virtual', index: 0, connected: true, mapping: 'standard', timestamp: 0,"
            "  axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };"
            "Object.defineProperty(navigator, 'getGamepads', { value: () => [window.virtualPad], configurable: true });"
            "dispatchEvent(new Event('gamepadconnected'));")
        A, DOWN, RIGHT = 0, 13, 15
        presses = [[A]] + [[DOWN, RIGHT] if key == "PgDn" else [RIGHT] if key == "Right" else [A]
                           for key in first_pick[1:]]
        self.assertEqual(first_pick[1:], ["PgDn" if p == [DOWN, RIGHT] else "Right" if p == [RIGHT] else "Enter"
                                          for p in presses[1:]])
        keys = ["Enter"] + first_pick[1:]
        for buttons, key in zip(presses, keys):
            read = self.progress("bytesRead")
            self.set_pad_buttons(buttons, True)
            self.wait_for("window.morvantisPage.bytesRead >= %d" % (read + as_webdriver_keys([key])[1]))
            self.set_pad_buttons(buttons, False)
        self.wait_for_screen(headless_screen(self.data_copy("pad"), keys, self.scratch))
        self.assertEqual(self.progress("bytesRead"), as_webdriver_keys(keys)[1])

    def set_pad_buttons(self, buttons, pressed):
        """The virtual pad's buttons pressed or let go, once the page has looked at the pad since."""
        looks = self.browser.execute_script(
            "for (const b of arguments[0]) { virtualPad.buttons[b].pressed = arguments[1]; virtualPad.buttons[b].value = arguments[1] ? 1 : 0; }"
            "return window.morvantisPage.padLooks;", buttons, pressed)
        self.wait_for("window.morvantisPage.padLooks >= %d" % (looks + 2))

    def layer_rgba(self):
        encoded = self.browser.execute_script(
            "const l = document.getElementById('layer');"
            "const d = l.getContext('2d').getImageData(0, 0, l.width, l.height).data;"
            "let s = ''; for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));"
            "return [l.width, l.height, btoa(s)];")
        return encoded[0], encoded[1], base64.b64decode(encoded[2])

    def test_the_slots_show_over_the_canvas_while_the_game_asks_for_one(self):
        # The listing of the window's overlay (host/overlay.h), 640 x 480 at 4:3: slot d's row at
        # x 8 + 312 * (d // 5), y 20 + 62 * (d % 5), 312 x 60, its picture 80 x 58 inside a frame.
        def row(layer, digit):
            width, _, rgba = layer
            x, y = 8 + 312 * (digit // 5), 20 + 62 * (digit % 5)
            return b"".join(rgba[((y + r) * width + x) * 4:((y + r) * width + x + 312) * 4] for r in range(60))

        line = self.walkthrough[:self.walkthrough.index("Enter") + 1]
        self.open(self.url)
        self.type(line + ["s"])
        self.wait_for("window.morvantisPage.layer === 'slots'")
        empty = self.layer_rgba()
        self.assertEqual(empty[:2], (640, 480))
        page = headless_screen(self.data_copy("page"), line, self.scratch)
        # Over the canvas, never in it: the canvas holds the game's prompt as the native runner shows it.
        self.assert_same_screen(self.canvas_rgb(), headless_screen(self.data_copy("prompt"), line + ["s"], self.scratch))
        self.type(["3"])
        self.wait_for("window.morvantisPage.layer === 'notice'")
        sidecar = self.browser.execute_script("return localStorage.getItem(arguments[0] + '.pic')", self.slot_key(3))
        self.assertTrue(base64.b64decode(sidecar).startswith(b"morvantis slot picture\n"))
        self.type(["Space"])

        # After a reload the slot is listed from the page's storage, its picture the page saved on.
        self.browser.refresh()
        self.open(self.url)
        self.type(["Space", "c"])
        self.wait_for("window.morvantisPage.layer === 'slots'")
        listed = self.layer_rgba()
        for digit in range(10):
            self.assertEqual(row(listed, digit) != row(empty, digit), digit == 3, digit)
        width, _, rgba = listed
        for r in range(58):
            source = r * 50 // 58
            for column in range(80):
                block = [page[((source * 4 + dy) * 640 + column * 8 + dx) * 3:][:3] for dy in range(4) for dx in range(8)]
                mean = bytes((sum(p[c] for p in block) + 16) // 32 for c in range(3))
                at = ((20 + 3 * 62 + 1 + r) * width + 8 + 1 + column) * 4
                self.assertEqual(rgba[at:at + 4], mean + b"\xff", (r, column))
        self.type(["Esc"])
        self.wait_for("window.morvantisPage.layer === null")

    def test_switching_the_music_says_so_over_the_canvas_alone(self):
        # F1 as a key, not its scan code typed as ';', brings the window's notice (host/music_key_watch.h).
        self.open(self.url)
        self.type(["Space", ";"])
        self.assertIsNone(self.progress("layer"))
        self.type(["F1"])
        self.wait_for("window.morvantisPage.layer === 'notice'")
        self.assert_same_screen(self.canvas_rgb(), headless_screen(self.data_copy("music"), ["Space", ";", "F1"],
                                                                   self.scratch))

    def test_f12_keeps_the_picture_at_the_shape_shown(self):
        # As the window's screenshot (host/player_places.h): each row of 640 x 480 at 4:3, 640 x 400 with
        # square pixels, the screen's nearest row.
        screen = headless_screen(self.data_copy("shot"), ["Space"], self.scratch)
        for query, height in (("", 480), ("?aspect=square", 400)):
            self.open(self.url + query)
            self.browser.execute_script(
                "window.kept = null; HTMLAnchorElement.prototype.click = function () { window.kept = this.href; };")
            self.type(["Space"])
            self.wait_for_screen(screen)
            ActionChains(self.browser).send_keys(Keys.F12).perform()
            self.wait_for("window.kept !== null")
            width, rows, rgb = self.browser.execute_async_script(
                "const done = arguments[0], image = new Image();"
                "image.onload = () => { const c = document.createElement('canvas');"
                "  c.width = image.width; c.height = image.height; const x = c.getContext('2d'); x.drawImage(image, 0, 0);"
                "  const d = x.getImageData(0, 0, c.width, c.height).data; let s = '';"
                "  for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);"
                "  done([c.width, c.height, btoa(s)]); };"
                "image.src = window.kept;")
            self.assertEqual((width, rows), (640, height), query)
            shot = base64.b64decode(rgb)
            for y in range(height):
                source = y * 200 // height
                self.assertEqual(shot[y * 1920:(y + 1) * 1920], screen[source * 1920:(source + 1) * 1920], (query, y))

    def test_f10_shows_the_help_over_the_canvas_and_the_key_that_closes_it_reaches_nothing(self):
        self.open(self.url)
        self.type(["Space"])
        read = self.progress("bytesRead")
        for closing in (Keys.ENTER, " "):
            ActionChains(self.browser).send_keys(Keys.F10).perform()
            self.wait_for("window.morvantisPage.layer === 'help'")
            ActionChains(self.browser).send_keys(closing).perform()
            self.wait_for("window.morvantisPage.layer === null")
        self.assertEqual(self.progress("bytesRead"), read)
        # The game goes on from where it stood, as if the help had never been up.
        self.type(["Space"])
        self.wait_for_screen(headless_screen(self.data_copy("help"), ["Space", "Space"], self.scratch))

    def test_h_outlines_the_hotspot_under_the_pointer_over_the_canvas_alone(self):
        # After the walkthrough's walk to its first pick the pointer stands on a hotspot: H outlines it
        # over the canvas, the game reads no byte of it and the canvas keeps the game's pixels.
        walk = self.walkthrough[:self.walkthrough.index("Enter")]
        self.open(self.url)
        self.type_in_pieces(walk)
        read = self.progress("bytesRead")
        outline = "getComputedStyle(document.getElementById('outline')).display"
        self.assertEqual(self.browser.execute_script("return " + outline), "none")
        ActionChains(self.browser).send_keys("h").perform()
        self.wait_for(outline + " === 'block'")
        box = self.browser.execute_script(
            "const o = document.getElementById('outline').getBoundingClientRect();"
            "const c = document.getElementById('screen').getBoundingClientRect();"
            "return [o.left - c.left, o.top - c.top, o.width, o.height, c.width, c.height];")
        left, top, width, height, canvas_width, canvas_height = box
        self.assertTrue(left >= 0 and top >= 0 and width > 10 and height > 10, box)
        self.assertTrue(left + width <= canvas_width + 0.5 and top + height <= canvas_height + 0.5, box)
        self.assertEqual(self.progress("bytesRead"), read)
        self.assert_same_screen(self.canvas_rgb(), headless_screen(self.data_copy("hints"), walk, self.scratch))
        ActionChains(self.browser).send_keys("h").perform()
        self.wait_for(outline + " === 'none'")

    def test_the_players_choices_outlive_a_reload_and_the_address_overrides_them_for_one_load(self):
        # Ctrl+M and H at the title; then the walk to the first pick, where the pointer stands on a hotspot.
        walk = self.walkthrough[:self.walkthrough.index("Enter")]
        outline = "getComputedStyle(document.getElementById('outline')).display"
        muted = "document.title.includes('(muted')"

        def load(address, mute, hints):
            self.open(address)
            self.assertEqual(self.browser.execute_script("return " + muted), mute, address)
            self.type_in_pieces(walk)
            if hints:
                self.wait_for(outline + " === 'block'")
            else:
                self.assertEqual(self.browser.execute_script("return " + outline), "none", address)

        self.open(self.url)
        self.assertFalse(self.browser.execute_script("return " + muted))
        ActionChains(self.browser).key_down(Keys.CONTROL).send_keys("m").key_up(Keys.CONTROL).perform()
        ActionChains(self.browser).send_keys("h").perform()
        self.wait_for(muted)
        self.wait_for("localStorage.getItem('morvantis:choices') === '{\"mute\":true,\"hints\":true}'")
        load(self.url, True, True)
        load(self.url + "?mute=0&hints=0", False, False)
        load(self.url, True, True)  # the address's choice was for its load only
        # Storage that holds anything but the page's choices leaves the defaults.
        self.browser.execute_script("localStorage.setItem('morvantis:choices', '{\"mute\":\"yes\",\"hints\":[1]}')")
        load(self.url, False, False)
        self.browser.execute_script("localStorage.setItem('morvantis:choices', '{not json')")
        load(self.url + "?hints=1", False, True)

    def test_the_browsers_own_keys_stay_the_browsers(self):
        # Keys the game cannot read go to the browser untouched (not prevented) and reach no game wait;
        # the game's own keys are the page's.
        self.open(self.url)
        self.browser.execute_script(
            "window.passed = []; document.addEventListener('keydown', (e) => {"
            "  if (!e.defaultPrevented && e.key !== 'Control') passed.push(e.key); });")
        browsers = [(Keys.F5,), (Keys.CONTROL, "r"), (Keys.CONTROL, "l"), (Keys.CONTROL, "-"), (Keys.CONTROL, "0"),
                    (Keys.F11,), (Keys.TAB,)]
        for chord in browsers:
            chain = ActionChains(self.browser)
            for key in chord[:-1]:
                chain.key_down(key)
            chain.send_keys(chord[-1])
            for key in reversed(chord[:-1]):
                chain.key_up(key)
            chain.perform()
        passed = self.browser.execute_script("return window.passed")
        self.assertEqual(len(passed), len(browsers), passed)
        self.assertEqual(self.progress("bytesRead"), 0)
        self.type(["Space"])  # the game's keys are still the page's
        self.assertEqual(len(self.browser.execute_script("return window.passed")), len(browsers))

    def test_the_page_loads_in_five_requests_with_none_failing(self):
        QuietHandler.served.clear()
        self.open(self.url)
        self.type(["Space"])
        resources = self.browser.execute_script(
            "return performance.getEntriesByType('resource').map(e => new URL(e.name).pathname)")
        self.assertEqual(sorted(resources), ["/data/comic.bin", "/morvantis.js", "/morvantis.wasm", "/page.js"])
        served = [(path.split("?")[0], status) for path, status in QuietHandler.served]
        self.assertEqual(sorted(served), [("/data/comic.bin", 200), ("/index.html", 200), ("/morvantis.js", 200),
                                          ("/morvantis.wasm", 200), ("/page.js", 200)])

    def test_moving_the_mouse_leaves_the_quit_prompt_up_for_its_answer(self):
        for answer in ("n", "Esc"):
            with self.subTest(answer):
                self.open(self.url)
                self.type(["Space", "Esc"])
                read, waits = self.progress("bytesRead"), self.progress("waits")
                for cell in ((12, 20), (3, 30), (20, 5)):
                    self.mouse_to(*cell)
                # The game has taken the moves and waited on, and more than a walk's step's time passed.
                self.wait_for("window.morvantisPage.waits >= %d" % (waits + 3))
                time.sleep(0.2)
                self.assertEqual(self.progress("bytesRead"), read)
                self.assert_same_screen(self.canvas_rgb(),
                                        headless_screen(self.data_copy("prompt-" + answer), ["Space", "Esc"], self.scratch))
                self.type([answer])
                self.assert_same_screen(self.canvas_rgb(), headless_screen(
                    self.data_copy("answered-" + answer), ["Space", "Esc", answer], self.scratch))
                # Back at the command reader the mouse walks the pointer again.
                self.mouse_to(12, 20)
                self.wait_for("window.morvantisPage.bytesRead > %d" % (read + 1))

    def hide(self, hidden):
        """The tab hidden or shown, as the browser tells the page (headless Chromium has no other tab)."""
        self.browser.execute_script(
            "Object.defineProperty(document, 'visibilityState', { value: arguments[0], configurable: true });"
            "document.dispatchEvent(new Event('visibilitychange'));", "hidden" if hidden else "visible")

    def test_a_hidden_tab_holds_the_tick_and_the_tune_and_goes_on_from_there(self):
        self.open(self.url)
        self.type(["Space"])  # lets the page start its audio; the chapter's tune plays
        self.wait_for("window.morvantisPage.audio === 'running' && window.morvantisPage.samplesQueued > 0")
        self.hide(True)
        self.wait_for("window.morvantisPage.audio === 'suspended'")
        time.sleep(0.2)  # a tick whose time had come when the tab was hidden may still run
        ticks, samples = self.progress("ticks"), self.progress("samplesQueued")
        time.sleep(2)
        self.assertEqual(self.progress("ticks"), ticks)
        self.assertEqual(self.progress("samplesQueued"), samples)
        shown = time.monotonic()
        self.hide(False)
        self.wait_for("window.morvantisPage.audio === 'running'")
        time.sleep(0.5)
        gained = self.progress("ticks") - ticks
        seconds = time.monotonic() - shown
        self.assertGreaterEqual(gained, 1)
        self.assertLessEqual(gained, seconds * 1000 / TICK_MS + 2)  # not the two seconds away
        self.assertGreater(self.progress("samplesQueued"), samples)

    def test_after_a_stall_the_game_runs_on_with_no_burst_of_ticks(self):
        # The page's script busy for three seconds, as on a slow machine or in a debugger; the tick's
        # clock is a timer on the title and the audio once a key is pressed.
        self.open(self.url)
        for name in ("timer", "audio"):
            with self.subTest(name):
                if name == "audio":
                    self.type(["Space"])
                    self.wait_for("window.morvantisPage.audio === 'running'")
                stall = self.browser.execute_async_script(
                    "const done = arguments[arguments.length - 1], page = window.morvantisPage;"
                    "const ticks = page.ticks, start = performance.now();"
                    "while (performance.now() - start < 3000) {}"
                    "setTimeout(() => done({ ticks: page.ticks - ticks, ms: performance.now() - start }), 500);")
                since = (stall["ms"] - 3000) / TICK_MS
                self.assertGreaterEqual(stall["ticks"], 1)
                # The ticks of the time since the stall, the few run at once for it, and one due before.
                self.assertLessEqual(stall["ticks"], since + 1 + MOST_TICKS_AT_ONCE + 1)

    def test_a_confirmed_quit_ends_the_game_and_leaves_its_last_picture(self):
        self.open(self.url)
        self.type(["Space"])
        ActionChains(self.browser).send_keys(Keys.ESCAPE, "y").perform()  # the game waits no more after y
        self.wait_for("window.morvantisPage.ended")
        self.assert_same_screen(self.canvas_rgb(), headless_screen(self.data_copy("quit"), ["Space", "Esc", "y"], self.scratch))

    def test_the_whole_walkthrough_saves_restores_and_quits_as_headless(self):
        # The ending waits for Esc; on the last page before it the game is saved into slot 5, the
        # music switched off and on, the save restored and a quit declined.
        ending = len(self.walkthrough) - 1
        assert self.walkthrough[ending].lower() == "esc"
        keys = self.walkthrough[:ending - 1] + ["s", "5", "Space", "F1", "F2", "c", "5", "Space", "Esc", "n"]
        keys += self.walkthrough[ending - 1:]
        expected = headless_screen(self.data_copy("whole"), keys, self.scratch)
        for name, url in (("page", self.url), ("page with Asyncify's assertions", self.check_url)):
            with self.subTest(name):
                self.open(url)
                self.type_in_pieces(keys[:-1])
                ActionChains(self.browser).send_keys(Keys.ESCAPE).perform()  # the ending waits no more after it
                self.wait_for("window.morvantisPage.ended")
                self.assertIsNone(self.browser.execute_script("return window.morvantisPage.error"))
                self.assert_same_screen(self.canvas_rgb(), expected)

    def test_a_recording_made_in_the_page_replays_headless_to_the_same_state(self):
        # A few pages, then a quit: the recording holds the bytes the game read, with the ticks between
        # them, so the headless runner ends where the page did, ticks and all.
        first = self.walkthrough[:self.walkthrough.index("Enter", 20) + 1]
        self.open(self.url + "?record")
        self.type(first)
        ActionChains(self.browser).send_keys(Keys.ESCAPE, "y").perform()
        self.wait_for("window.morvantisPage.ended && window.morvantisPage.recorded('state') !== null")
        keys = self.browser.execute_script("return window.morvantisPage.recorded('keys')")
        state = self.browser.execute_script("return window.morvantisPage.recorded('state')")
        self.assertIn("# a session in the window", keys)
        recorded = os.path.join(self.scratch, "page.keys")
        replayed = os.path.join(self.scratch, "replay.json")
        with open(recorded, "w", encoding="utf-8") as f:
            f.write(keys)
        subprocess.run([GAME, "--headless", "--data", self.data_copy("replay"), "--keys", recorded,
                        "--state-json", replayed], check=True)
        with open(replayed, encoding="utf-8") as f:
            self.assertEqual(f.read(), state, keys)

    def test_a_missing_data_file_shows_the_disk_error_prompt_until_it_is_there(self):
        # The first chapter's opening cannot open its picture bank: the prompt takes two keys, then the
        # game tries again and shows it again.
        missing = "prese0.bin"
        keys = ["Space"] * 5
        data = self.data_copy("missing")
        os.remove(os.path.join(data, missing))
        expected = headless_screen(data, keys, self.scratch)
        for name, site in (("page", SITE), ("page with Asyncify's assertions", CHECK_SITE)):
            with self.subTest(name):
                copy = os.path.join(self.scratch, "site-" + str(len(self.servers)))
                shutil.copytree(site, copy)
                # The archive still holds the file: the page gives the game only the files it lists.
                index = os.path.join(copy, "index.html")
                with open(index, encoding="utf-8") as f:
                    page = f.read()
                self.assertIn('"%s", ' % missing, page)
                with open(index, "w", encoding="utf-8") as f:
                    f.write(page.replace('"%s", ' % missing, ""))
                self.open(self.serve(copy))
                self.type(keys)
                self.assert_same_screen(self.canvas_rgb(), expected)
                self.assertIsNone(self.browser.execute_script("return window.morvantisPage.error"))

    def test_a_hostile_title_and_stray_files_run_no_script(self):
        # Titles that name the page's placeholders or end its attribute and its elements, and files
        # beside the comic whose names a URL or the template would take otherwise: the page plays, shows
        # each title as text, and runs nothing of them when the canvas is focused.
        tool = os.path.join(os.path.dirname(GAME), "morvantis-tool")
        data = self.data_copy("hostile")
        for name in ("readme#1.txt", "x@MORVANTIS_SCRIPTS@", "%41.bin"):
            with open(os.path.join(data, name), "w") as f:
                f.write("not the comic's")
        expected = headless_screen(self.data_copy("hostile-headless"), ["Space"], self.scratch)
        titles = ('@MORVANTIS_COMIC@ onfocus=window.PWNED=document.domain ',
                  '"\'><img src=x onerror="window.PWNED=1"></title><script>window.PWNED=2</script>')
        cases = [(title, single_file) for title in titles for single_file in (False, True)]
        for number, (title, single_file) in enumerate(cases):
            with self.subTest(title=title, single_file=single_file):
                out = os.path.join(self.scratch, "hostile-%d" % number + (".html" if single_file else ""))
                subprocess.run([tool, "publish", data, out, "--title", title] + (["--single-file"] if single_file else []),
                               check=True, stdout=subprocess.DEVNULL)
                if single_file:
                    self.open("file://" + out)
                else:
                    self.open(self.serve(out))
                self.browser.execute_script("document.getElementById('screen').focus()")
                self.type(["Space"])
                self.assert_same_screen(self.canvas_rgb(), expected)
                self.assertIsNone(self.browser.execute_script("return window.PWNED"))
                # document.title gives the text with its white space collapsed.
                self.assertEqual(self.browser.execute_script("return document.title"), " ".join(title.split()))
                self.assertEqual(self.browser.find_element("id", "screen").get_attribute("aria-label"), title)
                self.assertEqual(len(self.browser.find_elements("tag name", "img")), 0)

    def test_the_single_file_page_plays_from_a_file_url(self):
        self.open("file://" + os.path.abspath(SINGLE_FILE))
        self.type(["Space"])
        self.assert_same_screen(self.canvas_rgb(), headless_screen(self.data_copy("file"), ["Space"], self.scratch))


if __name__ == "__main__":
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(Page)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    failed = len(result.failures) + len(result.errors)
    print("page: %d passed, %d failed" % (result.testsRun - failed, failed))
    sys.exit(0 if result.wasSuccessful() else 1)
