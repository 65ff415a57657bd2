"""The two ways in: `cmake --install` into a prefix, and `pip install ./python`
offline into a virtual environment that sees Debian's NumPy."""

import os
import shutil
import subprocess
import sys

import pytest

CHECK = ("import sheetpick; print(sheetpick.sheet_of(55.75, 37.62, '10k'), sheetpick.__file__, "
         "sheetpick.__version__)")
# What the installed package must say it is: project() of the top CMakeLists.txt.
PIP_VERSION = "import importlib.metadata as m; print(m.version('sheetpick'))"


def project_version():
    version = os.environ.get("SHEETPICK_VERSION")
    if not version:
        pytest.skip("SHEETPICK_VERSION is not set (CTest sets it)")
    return version


def clean_env(**extra):
    env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "PYTHONHOME")}
    env.update(extra)
    return env


def test_cmake_install_into_a_prefix(tmp_path):
    version = project_version()
    build = os.environ.get("SHEETPICK_BUILD_DIR")
    if not build:
        pytest.skip("SHEETPICK_BUILD_DIR is not set (CTest sets it)")
    prefix = tmp_path / "prefix"
    subprocess.run(["cmake", "--install", build, "--prefix", str(prefix), "--component",
                    "python"], check=True, capture_output=True)
    site = prefix / "lib" / ("python%d.%d" % sys.version_info[:2]) / "dist-packages"
    files = {p.name for p in (site / "sheetpick").iterdir()}
    assert {"__init__.py", "__init__.pyi", "py.typed"} <= files
    assert any(f.startswith("_core.") and f.endswith(".so") for f in files)
    run = subprocess.run([sys.executable, "-c", CHECK], capture_output=True, text=True,
                         env=clean_env(PYTHONPATH=str(site)), cwd=tmp_path, check=True)
    name, where, said = run.stdout.split()
    assert name == "N-37-4-В-а-4" and where.startswith(str(site))
    assert said == version


def test_pip_install_offline_into_a_venv(tmp_path, root):
    version = project_version()
    # A copy of what pip needs, so that its build folders stay out of the tree.
    source = tmp_path / "src"
    ignore = shutil.ignore_patterns("build", "*.egg-info", "__pycache__")
    shutil.copytree(os.path.join(root, "python"), source / "python", ignore=ignore)
    # The core, the datum shifts through GDAL and PROJ, and the project's version.
    for floor in ("library", "geo", "cmake"):
        shutil.copytree(os.path.join(root, floor), source / floor, ignore=ignore)
    shutil.copy(os.path.join(root, "CMakeLists.txt"), source / "CMakeLists.txt")
    venv = tmp_path / "venv"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)],
                   check=True)
    pip = subprocess.run([str(venv / "bin" / "pip"), "install", "--no-build-isolation",
                          "--no-index", str(source / "python")],
                         capture_output=True, text=True, env=clean_env(), cwd=tmp_path)
    assert pip.returncode == 0, pip.stdout + pip.stderr
    run = subprocess.run([str(venv / "bin" / "python"), "-c", CHECK], capture_output=True,
                         text=True, env=clean_env(), cwd=tmp_path, check=True)
    name, where, said = run.stdout.split()
    assert name == "N-37-4-В-а-4" and where.startswith(str(venv))
    assert said == version
    metadata = subprocess.run([str(venv / "bin" / "python"), "-c", PIP_VERSION],
                              capture_output=True, text=True, env=clean_env(), cwd=tmp_path,
                              check=True)
    assert metadata.stdout.strip() == version
