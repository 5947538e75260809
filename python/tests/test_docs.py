"""The examples in the package's docstrings run as written: they build
their maps in memory (none names a file) and need NumPy."""

import doctest
import importlib
import os
import unittest

import gridseek
from support import needs_numpy


def package_modules():
    """The package and every Python module in it (but __main__, which runs
    the command line)."""
    folder = os.path.dirname(os.path.abspath(gridseek.__file__))
    names = sorted(name[:-3] for name in os.listdir(folder) if name.endswith(".py"))
    return [gridseek] + [importlib.import_module(f"gridseek.{name}") for name in names
                         if name not in ("__init__", "__main__")]


class Docstrings(unittest.TestCase):
    @needs_numpy
    def test_examples_run(self):
        modules = package_modules()
        self.assertGreater(len(modules), 20)
        for module in modules:
            with self.subTest(module=module.__name__):
                failed, _ = doctest.testmod(module, optionflags=doctest.ELLIPSIS)
                self.assertEqual(failed, 0)

    def test_public_calls_have_docstrings_with_examples(self):
        for item in (gridseek, gridseek.find_path, gridseek.find_ore, gridseek.to_bmp, gridseek.Ore,
                     gridseek.Library, gridseek.Map, gridseek.Map.find_paths, gridseek.Map.find_many,
                     gridseek.Map.search_tree, gridseek.Map.waypoints, gridseek.Map.set_pixel, gridseek.SearchTree,
                     gridseek.ColourKey):
            with self.subTest(item=getattr(item, "__name__", item)):
                self.assertIn(">>>", item.__doc__ or "")


if __name__ == "__main__":
    unittest.main()
