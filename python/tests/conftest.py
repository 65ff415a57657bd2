"""Shared fixtures of the Python tests. CTest runs them with PYTHONPATH at the
built package and SHEETPICK_CLI at the built command-line tool; by hand:

    PYTHONPATH=build/python /usr/bin/python3 -m pytest python/tests
"""

import os

import pytest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


@pytest.fixture(scope="session")
def cli():
    """Path of sheetpick-cli, the tool whose choices the package must match."""
    path = os.environ.get("SHEETPICK_CLI", os.path.join(ROOT, "build", "bin", "sheetpick-cli"))
    if not os.access(path, os.X_OK):
        pytest.skip("no sheetpick-cli at %s" % path)
    return path


@pytest.fixture(scope="session")
def root():
    return ROOT
