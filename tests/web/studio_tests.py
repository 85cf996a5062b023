"""The studio in headless Chromium, as an author uses it on a copy of the demo comic's sources: the
comic appears on the engine's own page, a text saved by another program shows in the studio's editor
and is built, a text the font cannot print is listed with its line and opens there, and a save over
a file changed on the disk meanwhile is refused, the disk's version kept. It also prints how long an
outside save takes to reach the studio, over a series of saves.

Usage: studio_tests.py TOOL DEMO_SOURCES WASM_BUILD
(Debian's python3 with python3-selenium, chromium and chromium-driver; see tests/web/run.)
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

from selenium import webdriver
from selenium.webdriver.chrome.options import Options

TOOL, DEMO, ENGINE = sys.argv[1:4]
MESSAGES = "chapter1/messages.txt"


class Studio(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp()
        self.source = os.path.join(self.scratch, "comic")
        shutil.copytree(DEMO, self.source)
        self.server = subprocess.Popen(
            [TOOL, "studio", self.source, os.path.join(self.scratch, "data"), "--no-open", "--engine", ENGINE],
            stdout=subprocess.PIPE, text=True)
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
        self.fail("never: " + condition)

    def open_in_editor(self, path):
        self.wait_for("document.querySelector('#files div[data-path=\"%s\"]')" % path)
        self.browser.execute_script("document.querySelector('#files div[data-path=\"%s\"]').click()" % path)
        self.wait_for("document.getElementById('name').textContent === '%s'" % path)

    def editor(self):
        return self.browser.execute_script("return document.getElementById('text').value")

    def write_outside(self, path, text):
        with open(os.path.join(self.source, path), "w", encoding="utf-8") as f:
            f.write(text)

    def test_the_comic_plays_on_the_engines_page_without_the_token_in_the_address(self):
        self.assertNotIn("token", self.browser.current_url)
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
        print("studio: an outside save reaches the editor in %.0f ms (median), %.0f ms (worst) of 20"
              % (statistics.median(delays), max(delays)), file=sys.stderr)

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


if __name__ == "__main__":
    result = unittest.main(argv=sys.argv[:1], exit=False, verbosity=2).result
    failed = len(result.failures) + len(result.errors)
    print("studio: %d passed, %d failed" % (result.testsRun - failed, failed))
    sys.exit(1 if failed else 0)
