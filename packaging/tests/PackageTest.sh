#!/usr/bin/env bash
# PackageTest.sh build <work> <CPackConfig.cmake> <version>
# PackageTest.sh lintian|cli|man|completion|desktop|python|qgis|web|install <work>
# PackageTest.sh postgres <work> <Server.sh> <pg_config>
# PackageTest.sh dev <work> <outside project (tests/host/outside)> <cmake generator>
# "build" makes the packages from the build tree into <work>/debs and
# unpacks them into <work>/root (dpkg -x, as dpkg would install them); each
# other step checks one side of what was made.
set -euo pipefail
step=$1
work=$2
debs=$work/debs
root=$work/root
here=$(cd "$(dirname "$0")" && pwd)

fail() { echo "FAIL: $*" >&2; exit 1; }

case $step in
build)
  config=$3
  version=$4
  rm -rf "$work"
  mkdir -p "$debs" "$root"
  cpack --config "$config" -B "$work/cpack" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack"; }
  mv "$work"/cpack/*.deb "$debs/"
  rm -rf "$work/cpack"
  for deb in "$debs"/*.deb; do
    package=$(dpkg-deb -f "$deb" Package)
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] ||
      fail "$package has version $(dpkg-deb -f "$deb" Version), expected $version"
    dpkg-deb -x "$deb" "$root"
    printf '%-18s %8s bytes\n' "$package" "$(stat -c %s "$deb")"
  done
  ls "$debs" | grep -q '^sheetpick-cli_' || fail "no sheetpick-cli package"
  ;;

lintian)
  # Errors fail the test; warnings and notes are shown.
  lintian --fail-on error --no-tag-display-limit --info "$debs"/*.deb ||
    fail "lintian reports errors"
  ;;

cli)
  # The installed tool on one point, worked by hand from the sheet rules:
  # N-37 is 52..56 N, 36..42 E; its 1:100 000 sheet 4 is 55°40'..56°00' N,
  # 37°30'..38°00' E; the point lies in its south-west quarter В, that
  # quarter's north-west а, and that one's south-east 4.
  got=$("$root/usr/bin/sheetpick-cli" --scale 10k "55°45'20\"N 37°37'10\"E")
  [ "$got" = "N-37-4-В-а-4" ] || fail "installed sheetpick-cli gave [$got]"
  deps=$(dpkg-deb -f "$debs"/sheetpick-cli_*.deb Depends)
  [[ $deps == *libc6* && $deps == *libstdc++6* ]] || fail "sheetpick-cli depends on [$deps]"
  ;;

desktop)
  deb=$(ls "$debs"/sheetpick_*.deb)
  deps=$(dpkg-deb -f "$deb" Depends)
  [[ $deps == *libqt6widgets6* ]] || fail "sheetpick depends on [$deps], no Qt"
  [[ $deps != *OrvikDll* && $deps != *sheetpick* ]] || fail "sheetpick depends on [$deps]"
  # The library is found through the installed run path, not the build tree.
  lib=$(env -u LD_LIBRARY_PATH ldd "$root/usr/bin/SheetPick" | awk '/libOrvikDll/ { print $3 }')
  [ "$lib" -ef "$(ls "$root"/usr/lib/*/libOrvikDll.so "$root"/usr/lib/*/*/libOrvikDll.so 2>/dev/null | head -1)" ] ||
    fail "SheetPick finds libOrvikDll.so at [$lib]"
  # Runs for a moment offscreen: still up when stopped (124) means it started.
  set +e
  env -u LD_LIBRARY_PATH QT_QPA_PLATFORM=offscreen timeout 3 "$root/usr/bin/SheetPick" 2>"$work/SheetPick.err"
  status=$?
  set -e
  [ $status -eq 124 ] || { cat "$work/SheetPick.err" >&2; fail "installed SheetPick ended with $status"; }
  # The menu entry, its icon in every size, the metainfo.
  app=org.sheetpick.SheetPick
  desktop=$root/usr/share/applications/$app.desktop
  grep -qx 'Name\[ru\]=Подборка номенклатур карт' "$desktop" || fail "no Russian name in $desktop"
  grep -qx "Icon=$app" "$desktop" || fail "$desktop names another icon"
  for size in 16 22 24 32 48 64 128 256; do
    png=$root/usr/share/icons/hicolor/${size}x$size/apps/$app.png
    file "$png" | grep -q "PNG image data, $size x $size," || fail "$png: $(file -b "$png")"
  done
  [ -s "$root/usr/share/icons/hicolor/scalable/apps/$app.svg" ] || fail "no scalable icon"
  appstreamcli validate --no-net "$root/usr/share/metainfo/$app.metainfo.xml" ||
    fail "appstreamcli rejects the metainfo"
  ;;

python)
  # The unpacked module under Debian's interpreter, from Debian's folder for
  # python3 packages and nowhere else (-s: no user site; PYTHONPATH only the
  # unpacked dist-packages; run from the scratch folder, not the tree).
  # Worked by hand: 55.75 N = 55°45' is the edge between the 1:25 000 rows
  # of N-37-4-В (а, б above; в, г below) and 37.62 E = 37°37'12" lies in the
  # west half (37°30'..37°37'30") and there in the east 1:10 000 column
  # (37°33'45"..37°37'30"). The point lies on both N-37-4-В-а-4 (south edge)
  # and N-37-4-В-в-2 (north edge); a point on an edge belongs to the sheet
  # north of it.
  deb=$(ls "$debs"/python3-sheetpick_*.deb)
  site=$root/usr/lib/python3/dist-packages
  ls "$site"/sheetpick/_core.cpython-*.so >/dev/null || fail "no extension module in $site/sheetpick"
  got=$(cd "$work" && env -u PYTHONHOME PYTHONPATH="$site" /usr/bin/python3 -s -c \
    "import sheetpick; assert sheetpick.__file__.startswith('$site/'), sheetpick.__file__; print(sheetpick.sheet_of(55.75, 37.62, '10k'))")
  [ "$got" = "N-37-4-В-а-4" ] || fail "the unpacked module gave [$got]"
  # Both sheets on the edge, as the installed tool lists them.
  both=$("$root/usr/bin/sheetpick-cli" --scale 10k "55.75 37.62" | sort | tr '\n' ' ')
  [ "$both" = "N-37-4-В-а-4 N-37-4-В-в-2 " ] || fail "sheetpick-cli lists [$both] on the edge"
  deps=$(dpkg-deb -f "$deb" Depends)
  version=$(/usr/bin/python3 -c 'import sys; print("%d.%d" % sys.version_info[:2])')
  next=$(/usr/bin/python3 -c 'import sys; print("%d.%d" % (sys.version_info[0], sys.version_info[1] + 1))')
  for want in "python3 (>= $version)" "python3 (<< $next)" python3-numpy libc6 libstdc++6; do
    [[ $deps == *"$want"* ]] || fail "python3-sheetpick depends on [$deps], not $want"
  done
  [ "$(dpkg-deb -f "$deb" Section)" = python ] || fail "python3-sheetpick is not in section python"
  # Nothing outside Debian's folders: no python3.X folder, no build paths.
  others=$(dpkg-deb -c "$deb" | awk '{ print $6 }' |
    grep -vE '^\./usr/(lib/python3/dist-packages/sheetpick/|share/doc/python3-sheetpick/)' |
    grep -vxE '\./(usr/((lib|share|lib/python3|lib/python3/dist-packages|share/doc)/?)?)?' || true)
  [ -z "$others" ] || fail "python3-sheetpick installs elsewhere: $others"
  ;;

qgis)
  # QGIS finds the unpacked plugin through its plugin path and runs it on the
  # unpacked module: the outline of N-37-4-В-а-4, worked by hand as in the
  # python step (the south-east 1:10 000 quarter of N-37-4-В-а, 55°45'..55°50'
  # N, 37°30'..37°37'30" E), spans 55°45'..55°47'30" N, 37°33'45"..37°37'30" E.
  deb=$(ls "$debs"/qgis-plugin-sheetpick_*.deb)
  plugins=$root/usr/share/qgis/python/plugins
  [ -f "$plugins/sheetpick_qgis/metadata.txt" ] || fail "no plugin in $plugins/sheetpick_qgis"
  deps=$(dpkg-deb -f "$deb" Depends)
  for want in qgis python3-qgis python3-sheetpick; do
    [[ ", $deps," == *", $want"[\ ,]* ]] || fail "qgis-plugin-sheetpick depends on [$deps], not $want"
  done
  [ "$(dpkg-deb -f "$deb" Architecture)" = all ] || fail "qgis-plugin-sheetpick is not Architecture: all"
  out=$work/qgis-outline
  rm -rf "$out"
  mkdir -p "$out"
  export QT_QPA_PLATFORM=offscreen QGIS_CUSTOM_CONFIG_PATH=$out/config QGIS_PLUGINPATH=$plugins
  export PYTHONPATH=$root/usr/lib/python3/dist-packages PYTHONDONTWRITEBYTECODE=1
  for arguments in "plugins enable sheetpick_qgis" \
      "run sheetpick:sheetoutlinefromnames -- NAMES=N-37-4-В-а-4 OUTPUT=$out/sheet.geojson"; do
    # shellcheck disable=SC2086  # words of one command
    qgis_process.bin $arguments >"$out/qgis.log" 2>&1 ||
      { cat "$out/qgis.log" >&2; fail "qgis_process.bin $arguments"; }
  done
  info=$(ogrinfo -ro -al -so "$out/sheet.geojson")
  grep -q "Feature Count: 1$" <<<"$info" || fail "outline: $info"
  grep -q "Extent: (37.562500, 55.750000) - (37.625000, 55.791667)" <<<"$info" || fail "outline: $info"
  ogrinfo -ro -al "$out/sheet.geojson" | grep -q "name (String) = N-37-4-В-а-4" || fail "outline not named"
  ;;

postgres)
  # The unpacked extension in a scratch server (postgres/tests/Server.sh):
  # created with PostGIS, it names the sheet of the point worked by hand in
  # the python step, on the edge: the sheet north of it; an ordinary role may
  # call it, and the update scripts of the released versions are there.
  server=$3
  pg_config=$4
  deb=$(ls "$debs"/postgresql-*-sheetpick_*.deb)
  for want in postgresql-15 postgresql-15-postgis-3 libproj libstdc++6; do
    [[ $(dpkg-deb -f "$deb" Depends) == *"$want"* ]] || fail "$(dpkg-deb -f "$deb" Package) lacks $want"
  done
  # Geometry comes from PostGIS itself: GDAL stays out of every backend.
  [[ $(dpkg-deb -f "$deb" Depends) != *libgdal* ]] || fail "$(dpkg-deb -f "$deb" Package) depends on GDAL"
  file -L "$root$("$pg_config" --pkglibdir)/sheetpick.so" | grep -q ", stripped" || fail "sheetpick.so is not stripped"
  scratch=$work/postgres
  trap '"$server" stop "$scratch" >/dev/null' EXIT
  "$server" start "$scratch" "$root" "$pg_config" >/dev/null
  real=$(readlink -f "$scratch")
  got=$(psql -X -At -h "$real" -p "$(cat "$real/port")" -U postgres -d postgres -c \
    "CREATE EXTENSION sheetpick CASCADE" -c \
    "SELECT sheetpick.sheet_of(ST_SetSRID(ST_MakePoint(37.62, 55.75), 4284), 10000)" 2>&1 | tail -1)
  [ "$got" = "N-37-4-В-а-4" ] || fail "the unpacked extension gave [$got]"
  got=$(psql -X -At -h "$real" -p "$(cat "$real/port")" -U postgres -d postgres -c \
    "CREATE ROLE sheetpick_package_reader" -c "SET ROLE sheetpick_package_reader" -c \
    "SELECT sheetpick.issued('P-48')" 2>&1 | tail -1)
  [ "$got" = "P-47, 48" ] || fail "an ordinary role got [$got]"
  ls "$root$("$pg_config" --sharedir)"/extension/sheetpick--*--*.sql >/dev/null ||
    fail "no update scripts in the package"
  ;;
web)
  # The unpacked launcher finds the unpacked site beside it and serves it.
  deb=$(ls "$debs"/sheetpick-web_*.deb)
  [ "$(dpkg-deb -f "$deb" Architecture)" = all ] || fail "sheetpick-web is not Architecture: all"
  site=$root/usr/share/sheetpick/web
  for file in index.html js/app.js js/sheetpick-core.js js/sheetpick-core.wasm lib/leaflet.js \
      data/countries.geojson; do
    [ -s "$site/$file" ] || fail "sheetpick-web lacks $file"
  done
  # The libraries copied into the site come with their licences.
  for holder in "Volodymyr Agafonkin" "Tom MacWright" "Natural Earth"; do
    grep -q "$holder" "$root/usr/share/doc/sheetpick-web/copyright" ||
      fail "sheetpick-web's copyright file does not name $holder"
  done
  log=$work/web.log
  "$root/usr/bin/sheetpick-web" >"$log" 2>&1 &
  server=$!
  trap 'kill $server 2>/dev/null || true' EXIT
  for _ in $(seq 50); do grep -q '^SheetPick: http' "$log" && break; sleep 0.1; done
  address=$(sed -n 's/^SheetPick: //p' "$log")
  [[ $address == http://127.0.0.1:* ]] || { cat "$log" >&2; fail "sheetpick-web printed no address"; }
  /usr/bin/python3 - "$address" "$site" <<'PY' || fail "the served site differs from the unpacked one"
import sys, urllib.request
address, site = sys.argv[1:]
for path in ("index.html", "js/sheetpick-core.wasm"):
    with urllib.request.urlopen(address + path, timeout=10) as response:
        assert response.read() == open(site + "/" + path, "rb").read(), path
PY
  ;;

man)
  pages=("$root"/usr/share/man/man1/*.1.gz)
  [ ${#pages[@]} -ge 1 ] || fail "no manual pages"
  for page in "${pages[@]}"; do
    name=$(basename "$page" .1.gz)
    # groff's warnings (-ww) go to standard error: there must be none.
    text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>"$work/man.err")
    [ ! -s "$work/man.err" ] || { cat "$work/man.err" >&2; fail "$name(1) renders with warnings"; }
    grep -qE "^ +$name (-|−) " <<<"$text" || fail "$name(1) has no NAME line for $name"
    echo "$name(1): $(wc -l <<<"$text") lines"
  done
  # The tool's page carries every option of its --help.
  cli_page=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$root/usr/share/man/man1/sheetpick-cli.1.gz" 2>/dev/null)
  for option in $("$root/usr/bin/sheetpick-cli" --help | grep -oE '^  -[-a-zA-Z0-9]+( |$)'); do
    grep -qe "$option" <<<"$cli_page" || fail "sheetpick-cli(1) lacks $option"
  done
  ;;

completion)
  [ -f "$root/usr/share/zsh/vendor-completions/_sheetpick-cli" ] || fail "no zsh completion"
  head -1 "$root/usr/share/zsh/vendor-completions/_sheetpick-cli" | grep -qx '#compdef sheetpick-cli' ||
    fail "zsh completion does not start with #compdef"
  "$here/CompletionTest.sh" "$root/usr/share/bash-completion/completions/sheetpick-cli" \
    "$root/usr/bin/sheetpick-cli"
  ;;

dev)
  # The outside project of tests/host finds the unpacked headers, libraries
  # and CMake files: the shared library's host (its library from the
  # sheetpick package) and a program on the static core.
  project=$3
  generator=$4
  build=$work/dev-outside
  rm -rf "$build"
  cmake -S "$project" -B "$build" -G "$generator" -DCMAKE_PREFIX_PATH="$root/usr" \
    -DCMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY=ON >"$build.log" 2>&1 &&
    cmake --build "$build" >>"$build.log" 2>&1 ||
    { cat "$build.log" >&2; fail "building the outside project on the unpacked -dev package"; }
  for package in OrvikDll Sheetpick; do
    grep -qx "${package}_DIR:PATH=$root/usr/lib/cmake/$package" "$build/CMakeCache.txt" ||
      fail "$package found elsewhere: $(grep "^${package}_DIR" "$build/CMakeCache.txt")"
  done
  "$build/outside_host" || fail "the outside host of the shared library"
  "$build/outside_core" || fail "the outside program on the static core"
  ;;

install)
  # python3-sheetpick and qgis-plugin-sheetpick installed for real by dpkg,
  # imported, run (which writes byte code), removed: nothing may be left,
  # no __pycache__ and no empty folder that python3 would import as a
  # namespace package. Needs root, and neither package installed already.
  if [ "$(id -u)" != 0 ]; then echo "SKIP: dpkg -i needs root"; exit 77; fi
  for p in python3-sheetpick qgis-plugin-sheetpick; do
    if dpkg-query -W -f '${Status}' "$p" 2>/dev/null | grep -q installed; then
      echo "SKIP: $p is installed on this machine"; exit 77
    fi
  done
  site=/usr/lib/python3/dist-packages/sheetpick
  plugin=/usr/share/qgis/python/plugins/sheetpick_qgis
  remove() { dpkg -r qgis-plugin-sheetpick python3-sheetpick >"$work/remove.log" 2>&1; }
  trap remove EXIT
  dpkg -i "$debs"/python3-sheetpick_*.deb "$debs"/qgis-plugin-sheetpick_*.deb \
    >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "dpkg -i"; }
  ls "$site"/__pycache__/__init__.cpython-*.pyc >/dev/null || fail "postinst compiled nothing in $site"
  ls "$plugin"/__pycache__/core.cpython-*.pyc >/dev/null || fail "postinst compiled nothing in $plugin"
  got=$(cd "$work" && env -u PYTHONPATH -u PYTHONHOME -u PYTHONDONTWRITEBYTECODE /usr/bin/python3 -s -c \
    "import sheetpick; print(sheetpick.sheet_of(55.75, 37.62, '10k'))")
  [ "$got" = "N-37-4-В-а-4" ] || fail "the installed module gave [$got]"
  ls /usr/share/doc/python3-sheetpick/examples/dask_tag_points.py >/dev/null ||
    fail "no Dask example in the package's documentation"
  trap - EXIT
  remove || { cat "$work/remove.log" >&2; fail "dpkg -r"; }
  grep -i "not empty" "$work/remove.log" && fail "dpkg -r left folders behind"
  for left in "$site" "$plugin"; do
    [ ! -e "$left" ] || fail "$left is left after removal: $(find "$left" | head -5)"
  done
  if (cd "$work" && env -u PYTHONPATH /usr/bin/python3 -s -c "import sheetpick" 2>/dev/null); then
    fail "import sheetpick still works after removal"
  fi
  ;;

*)
  fail "unknown step $step"
  ;;
esac
