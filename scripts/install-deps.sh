#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running need,
# only those that are missing, so that a second run costs a second.
#   scripts/install-deps.sh            everything ./test builds and runs
#   scripts/install-deps.sh desktop    only what the desktop program needs (./run)
#   scripts/install-deps.sh --extras   everything, and clang for the fuzzers
set -euo pipefail

# The desktop program: the compiler, Qt 6 and, for its map window, GDAL,
# PROJ and SQLite (geo/, which looks at an SQLite input before GDAL opens it).
desktop_packages=(
  g++ make cmake ninja-build pkg-config
  qt6-base-dev qt6-svg-dev qt6-translations-l10n libgl-dev
  libgdal-dev libproj-dev libsqlite3-dev
)
packages=(
  "${desktop_packages[@]}"
  libgtest-dev libgmock-dev libbenchmark-dev
  # The benchmarks against bare programs time them with GNU time.
  time
  # The tree's format and the core's lint (scripts/check-style.sh).
  clang-format clang-tidy
  # Debian packages (packaging/): CPack reads dependencies with dpkg-shlibdeps
  # and file; the tests use the rest.
  dpkg-dev file lintian man-db appstream bash-completion
  # The sheet diagram's tests read its PDF back with pdftoppm.
  poppler-utils
  # GIS files and datums (geo/): GDAL/OGR and PROJ, and their tools for the
  # tests; zip makes the tests' zipped shapefile.
  gdal-bin proj-bin zip
  # sheetpick-cli's message catalogues (msgfmt, and xgettext and msgcmp for
  # the test that none lacks its translation); the test makes a Russian
  # locale from the locales package's sources.
  gettext locales
  # The Python package (python/), its tests and its Dask example; pip builds
  # it offline with setuptools in a venv that sees these.
  pybind11-dev python3-dev python3-numpy python3-pytest python3-pandas
  python3-dask python3-distributed python3-shapely python3-geopandas python3-mypy
  python3-setuptools python3-wheel python3-pip python3-venv
  # The PostgreSQL extension (postgres/): PGXS and the server headers, the
  # server and PostGIS its tests start, psql and pg_regress.
  postgresql-server-dev-15 postgresql-15 postgresql-15-postgis-3 postgresql-client-15
  # The QGIS plugin (qgis/): QGIS itself, lrelease for its translations, GDAL for its tests.
  qgis python3-qgis qttools5-dev-tools python3-gdal
  # The web page (web/): the core through emscripten, Natural Earth for its
  # offline base map, its files compressed beside them (gzip, brotli), and its
  # tests in headless Chromium driven by Selenium.
  emscripten node-acorn qgis-common brotli chromium chromium-driver python3-selenium
  # The desktop program driven on a virtual X server (scripts/drive-desktop.sh)
  # and its base map (qgis-common's world_map.gpkg, also pulled in by qgis).
  xvfb xauth xdotool imagemagick
  # Scans georeferenced from their names (geo/): OpenCV's image processing
  # finds the frame's lines near each corner; its Python module draws and
  # distorts the tests' scans.
  libopencv-imgproc-dev python3-opencv
)
case "${1:-}" in
  desktop) packages=("${desktop_packages[@]}") ;;
  --extras) packages+=(clang libclang-rt-14-dev) ;;  # fuzzing: clang with libFuzzer
  "") ;;
  *) echo "usage: $0 [desktop | --extras]" >&2; exit 2 ;;
esac
desktop_only=false
[ "${1:-}" = desktop ] && desktop_only=true

# The page's npm packages (web/package-lock.json) into web/node_modules,
# from npm's cache when it holds them; again only when the lock file changed.
install_web_modules() {
  local web
  web="$(cd "$(dirname "$0")/../web" && pwd)"
  if ! cmp -s "$web/package-lock.json" "$web/node_modules/.sheetpick-lock.json" 2>/dev/null; then
    if ! command -v npm > /dev/null; then  # a Node.js without npm: Debian's own
      if [ "$(id -u)" -ne 0 ]; then
        echo "npm is missing and installing it needs root: the web page needs it for its packages" >&2
        exit 1
      fi
      export DEBIAN_FRONTEND=noninteractive
      apt-get update -qq
      apt-get install -y -qq --no-install-recommends npm
    fi
    (cd "$web" && npm ci --prefer-offline --no-audit --no-fund --loglevel=error)
    cp "$web/package-lock.json" "$web/node_modules/.sheetpick-lock.json"
  fi
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -qE 'install ok (installed|triggers-pending|triggers-awaited)' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  $desktop_only || install_web_modules
  exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "These packages are missing and installing them needs root: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
$desktop_only || install_web_modules
