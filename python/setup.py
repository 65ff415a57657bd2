"""Builds sheetpick._core with CMake (this folder's CMakeLists.txt, which
takes the core from ../library and the datum shifts from ../geo) for pip and
setuptools, with the version ../CMakeLists.txt gives. Nothing is downloaded:
CMake, the compiler, pybind11, GDAL, PROJ and the Python headers come from
the system, so with pip use --no-build-isolation (see pyproject.toml)."""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = Path(__file__).resolve().parent


def project_version():
    """The version project() gives in the top CMakeLists.txt, as the whole
    tree and the module (sheetpick.__version__) are built with."""
    lists = HERE.parent / "CMakeLists.txt"
    if not lists.exists():
        sys.exit("sheetpick: ../CMakeLists.txt is not beside this folder; "
                 "install from a checkout of the whole project")
    found = re.search(r"^project\(SheetPick VERSION ([0-9]+\.[0-9]+\.[0-9]+) ",
                      lists.read_text(encoding="utf-8"), re.M)
    if not found:
        sys.exit("sheetpick: ../CMakeLists.txt does not give project(SheetPick VERSION x.y.z)")
    return found.group(1)


class CMakeExtension(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        for floor, file in (("library", "CMakeLists.txt"), ("geo", "CMakeLists.txt"),
                            ("cmake", "ProjectVersion.cmake")):
            if not (HERE.parent / floor / file).exists():
                sys.exit("sheetpick: the sources of ../%s are not beside this folder; "
                         "install from a checkout of the whole project" % floor)
        cmake = shutil.which("cmake")
        if cmake is None:
            sys.exit("sheetpick: cmake is needed to build the module (apt-get install cmake)")
        target_dir = Path(self.get_ext_fullpath(ext.name)).resolve().parent
        build_dir = Path(self.build_temp).resolve() / "cmake"
        configure = [cmake, "-S", str(HERE), "-B", str(build_dir),
                     "-DCMAKE_BUILD_TYPE=Release",
                     "-DPython3_EXECUTABLE=" + sys.executable,
                     "-DSHEETPICK_PYTHON_OUTPUT_DIR=" + str(target_dir)]
        if shutil.which("ninja") and not (build_dir / "CMakeCache.txt").exists():
            configure += ["-G", "Ninja"]
        subprocess.run(configure, check=True)
        subprocess.run([cmake, "--build", str(build_dir), "--target", "sheetpick_python_core",
                        "--parallel", str(os.cpu_count() or 1)], check=True)


setup(version=project_version(), ext_modules=[CMakeExtension("sheetpick._core")],
      cmdclass={"build_ext": CMakeBuild})
