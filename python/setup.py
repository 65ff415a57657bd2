"""Builds sheetpick._core with CMake (this folder's CMakeLists.txt, which
takes the core from ../library and the datum shifts from ../geo) for pip and
setuptools. Nothing is downloaded: CMake, the compiler, pybind11, GDAL, PROJ
and the Python headers come from the system, so with pip use
--no-build-isolation (see pyproject.toml)."""

import os
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = Path(__file__).resolve().parent


class CMakeExtension(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        for floor in ("library", "geo"):
            if not (HERE.parent / floor / "CMakeLists.txt").exists():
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


setup(ext_modules=[CMakeExtension("sheetpick._core")], cmdclass={"build_ext": CMakeBuild})
