"""The documentation runs: the docstrings' examples, the Python examples of
the README and the Python guide with their output, and the type stubs cover the public names."""

import ast
import doctest
import os

import pytest

import sheetpick


def test_docstring_examples():
    failures, tried = doctest.testmod(sheetpick, optionflags=doctest.NORMALIZE_WHITESPACE)
    assert tried >= 5 and failures == 0


@pytest.mark.parametrize("document, least", [("README.md", 2), ("docs/python.md", 6)])
def test_documented_python_examples(root, document, least):
    pytest.importorskip("shapely.geometry")
    with open(os.path.join(root, document), encoding="utf-8") as f:
        text = f.read()
    examples = doctest.DocTestParser().get_doctest(text, {}, document, document, 0)
    assert len(examples.examples) >= least
    runner = doctest.DocTestRunner(optionflags=doctest.NORMALIZE_WHITESPACE)
    runner.run(examples)
    assert runner.failures == 0


def test_stubs_cover_every_public_name():
    stub = os.path.join(os.path.dirname(sheetpick.__file__), "__init__.pyi")
    with open(stub, encoding="utf-8") as f:
        tree = ast.parse(f.read())
    declared = {n.name for n in tree.body if isinstance(n, (ast.FunctionDef, ast.ClassDef))}
    declared |= {t.id for n in tree.body if isinstance(n, ast.AnnAssign) for t in [n.target]}
    assert set(sheetpick.__all__) <= declared
    stub_choice = next(n for n in tree.body if isinstance(n, ast.ClassDef) and n.name == "Choice")
    methods = {n.name for n in stub_choice.body if isinstance(n, ast.FunctionDef)}
    public = {m for m in dir(sheetpick.Choice) if not m.startswith("_")}
    assert public <= methods
    for name in sheetpick.__all__:
        assert getattr(sheetpick, name).__doc__, name
