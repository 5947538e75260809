"""The package's type hints as a user's type checker sees them: mypy --strict
on a script that calls every function (typed/user_script.py), and on the
package itself."""

import os
import subprocess
import sys
import tempfile
import unittest

import gridseek
from support import skip_or_fail

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "typed", "user_script.py")


def _have(module):
    try:
        __import__(module)
        return True
    except ImportError:
        return False


def needs_mypy(test_item):
    if _have("mypy") and _have("numpy") and _have("typing_extensions"):
        return test_item
    return skip_or_fail("mypy, NumPy or typing_extensions is not installed (Debian: apt install mypy)")(test_item)


class Typing(unittest.TestCase):
    @needs_mypy
    def test_mypy_strict_on_a_users_script(self):
        # The package as this interpreter imports it: installed (mypy finds it
        # in site-packages) or from the source (named with MYPYPATH).
        package_parent = os.path.dirname(os.path.dirname(os.path.abspath(gridseek.__file__)))
        env = dict(os.environ)
        if os.path.basename(package_parent) not in ("site-packages", "dist-packages"):
            env["MYPYPATH"] = package_parent
        with tempfile.TemporaryDirectory() as cache:
            out = subprocess.run([sys.executable, "-m", "mypy", "--strict", "--no-incremental", "--cache-dir", cache,
                                  "--python-executable", sys.executable, SCRIPT],
                                 capture_output=True, text=True, env=env, timeout=600)
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
        self.assertIn("Success: no issues found in 1 source file", out.stdout)

    @needs_mypy
    def test_mypy_strict_on_the_package_itself(self):
        package_parent = os.path.dirname(os.path.dirname(os.path.abspath(gridseek.__file__)))
        with tempfile.TemporaryDirectory() as cache:
            out = subprocess.run([sys.executable, "-m", "mypy", "--strict", "--no-incremental", "--cache-dir", cache,
                                  "--python-executable", sys.executable, "-p", "gridseek"],
                                 capture_output=True, text=True, cwd=package_parent, timeout=600)
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
        self.assertIn("Success: no issues found", out.stdout)


if __name__ == "__main__":
    unittest.main()
