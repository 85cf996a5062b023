"""Headless Chromium for the browser tests: a private profile, nothing fetched behind the tests' back."""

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
