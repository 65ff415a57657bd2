"""The type stubs accept the documented calls (typed_usage.py) under mypy,
and name what the calls return; a wrong call is caught."""

import os
import subprocess
import sys

import pytest

pytest.importorskip("mypy")
HERE = os.path.dirname(os.path.abspath(__file__))


def mypy(*args):
    return subprocess.run([sys.executable, "-m", "mypy", "--no-incremental",
                           "--cache-dir=/dev/null", "--python-version=3.11", *args],
                          capture_output=True, text=True, cwd=HERE, env=dict(os.environ))


def test_documented_calls_type_check():
    run = mypy(os.path.join(HERE, "typed_usage.py"))
    assert run.returncode == 0, run.stdout + run.stderr


def test_what_a_scalar_and_a_wrong_call_give(tmp_path):
    snippet = tmp_path / "wrong.py"
    snippet.write_text(
        "import numpy as np\nimport sheetpick\n"
        "reveal_type(sheetpick.sheet_of(np.float32(1), np.float32(2), '10k'))\n"
        "sheetpick.sheets_for_segment(55.75, 37.62, 55.76, 37.63, '10k')\n")
    run = mypy(str(snippet))
    assert 'Revealed type is "Union[builtins.str, None]"' in run.stdout
    assert "Too many positional arguments" in run.stdout
