"""The examples in the package's docstrings run as written: they build
their maps in memory (none names a file) and need NumPy."""

import doctest
import unittest

import gridseek
from gridseek import _bmp, _check, _cli, _library, _loader, _map, _maps
from support import needs_numpy


class Docstrings(unittest.TestCase):
    @needs_numpy
    def test_examples_run(self):
        for module in (gridseek, _bmp, _check, _library, _loader, _map, _maps, _cli):
            with self.subTest(module=module.__name__):
                failed, _ = doctest.testmod(module, optionflags=doctest.ELLIPSIS)
                self.assertEqual(failed, 0)

    def test_public_calls_have_docstrings_with_examples(self):
        for item in (gridseek, gridseek.find_path, gridseek.find_ore, gridseek.to_bmp, gridseek.Ore,
                     gridseek.Library, gridseek.Map):
            with self.subTest(item=getattr(item, "__name__", item)):
                self.assertIn(">>>", item.__doc__ or "")


if __name__ == "__main__":
    unittest.main()
