"""Headless Chromium for the browser tests: a private profile, nothing fetched behind the tests' back."""

import base64
import os

from selenium import webdriver
from selenium.webdriver.chrome.options import Options


def start_chromium(profile, width, height, *extra_flags):
    """A headless Chromium driven by webdriver, its profile in the folder `profile`."""
    options = Options()
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--window-size=%d,%d" % (width, height), "--user-data-dir=" + profile, *extra_flags):
        options.add_argument(flag)
    if os.getuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
    return webdriver.Chrome(options=options)


def canvas_rgb(browser):
    """The page's 640 x 200 game canvas, #screen, as RGB bytes row by row."""
    encoded = browser.execute_script(
        "const d = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 200).data;"
        "let s = ''; for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);"
        "return btoa(s);")
    return base64.b64decode(encoded)
