"""The core with a settings file, driven through core-shell, for the connection tests."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from shell_driver import CoreShell  # noqa: E402


class Shell(CoreShell):
    def __init__(self, settings, env=None):
        super().__init__(["--settings", settings], env)


def status(s, cid):
    return next((c for c in s["connections"] if c["id"] == cid), None)
