"""The package's modules depend on one another one way: no import circle,
counting every import statement wherever it stands (at module level, in a
function, under TYPE_CHECKING) and importlib.import_module of a constant
name. Read from the sources, so nothing is imported to find out."""

import ast
import os
import unittest

import gridseek

PACKAGE = "gridseek"


def package_modules(folder):
    """{module name: source} of the package's .py files in `folder`."""
    modules = {}
    for name in sorted(os.listdir(folder)):
        if name.endswith(".py"):
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                stem = name[:-3]
                modules[PACKAGE if stem == "__init__" else f"{PACKAGE}.{stem}"] = f.read()
    return modules


def imported(source, known):
    """The package's modules that a module's source imports, anywhere in it."""
    found = set()

    def add(name):
        if name in known:
            found.add(name)

    for node in ast.walk(ast.parse(source)):
        if isinstance(node, ast.Import):
            for alias in node.names:
                add(alias.name)
        elif isinstance(node, ast.ImportFrom):
            base = PACKAGE if node.level else ""
            module = ".".join(part for part in (base, node.module or "") if part)
            if module == PACKAGE:
                for alias in node.names:  # from . import name: a module, or a name of __init__
                    add(f"{PACKAGE}.{alias.name}" if f"{PACKAGE}.{alias.name}" in known else PACKAGE)
            elif module.startswith(PACKAGE):
                add(module)  # (one the source has not, like the build's _version.py, imports nothing)
        elif (isinstance(node, ast.Call) and isinstance(node.func, ast.Attribute)
              and node.func.attr == "import_module" and node.args and isinstance(node.args[0], ast.Constant)):
            name = node.args[0].value
            add(PACKAGE + name if isinstance(name, str) and name.startswith(".") else name)
    return found


def circles(graph):
    """Every import circle found by a depth-first walk, as a list of
    module names that starts and ends with the same one."""
    found, state = [], {}

    def visit(module, trail):
        state[module] = "open"
        for target in sorted(graph.get(module, ())):
            if state.get(target) == "open":
                found.append(trail[trail.index(target):] + [target])
            elif target not in state:
                visit(target, trail + [target])
        state[module] = "done"

    for module in sorted(graph):
        if module not in state:
            visit(module, [module])
    return found


def import_graph(modules):
    return {name: imported(source, set(modules)) - {name} for name, source in modules.items()}


class ImportCircles(unittest.TestCase):
    def test_the_package_has_none(self):
        modules = package_modules(os.path.dirname(os.path.abspath(gridseek.__file__)))
        self.assertIn("gridseek._map", modules)
        graph = import_graph(modules)
        self.assertIn("gridseek._search_api", graph["gridseek._map"])
        self.assertEqual(circles(graph), [])

    def test_a_circle_closed_inside_a_function_is_found(self):
        # The shape of a circle that an import inside a function hides from
        # the interpreter: a -> b at module level, b -> a when called.
        modules = {
            "gridseek": "from ._a import thing\n",
            "gridseek._a": "from ._b import helper\nthing = 1\n",
            "gridseek._b": "def helper():\n    from ._a import thing\n    return thing\n",
            "gridseek._c": "import importlib\ndef later():\n    return importlib.import_module('gridseek._c2')\n",
            "gridseek._c2": "from gridseek._c import later\n",
            "gridseek._d": "from . import __version__\n",
        }
        found = circles(import_graph(modules))
        self.assertIn(["gridseek._a", "gridseek._b", "gridseek._a"], found)
        self.assertIn(["gridseek._c", "gridseek._c2", "gridseek._c"], found)
        self.assertIn("gridseek", import_graph(modules)["gridseek._d"])


if __name__ == "__main__":
    unittest.main()
