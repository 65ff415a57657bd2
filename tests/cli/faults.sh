#!/bin/bash
# sheetpick-cli under faults and hostile files, one case a run:
#   faults.sh CASE
# with CLI (the program) and PYTHON (an interpreter) in the environment. Each
# case makes its fixtures in a fresh folder, limits memory or file size with
# ulimit where it needs to, and checks the status, the message and that the
# earlier output files are as they were.
set -u
case_name=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

failures=0
fail() {
    echo "FAIL [$case_name]: $*" >&2
    failures=$((failures + 1))
}
# run NAME CMD...: runs CMD, keeping its status in $status and its standard
# error in NAME.err, its standard output in NAME.out.
run() {
    local name=$1
    shift
    "$@" >"$name.out" 2>"$name.err"
    status=$?
}
expect_status() {  # NAME WANTED
    [ "$status" = "$2" ] || fail "$1: exit $status, not $2; stderr: $(head -c 400 "$1.err")"
}
expect_said() {  # NAME TEXT: TEXT is on standard error or output
    grep -qF -- "$2" "$1.err" "$1.out" || fail "$1: no \"$2\"; stderr: $(head -c 400 "$1.err")"
}
expect_lines_at_most() {  # NAME N: what it printed is short
    local lines
    lines=$(cat "$1.err" "$1.out" | wc -l)
    [ "$lines" -le "$2" ] || fail "$1: $lines lines of messages, more than $2"
}
expect_kept() {  # FILE...: each still holds "earlier"
    for f in "$@"; do
        [ "$(cat "$f" 2>/dev/null)" = "earlier" ] || fail "$f was not kept as it was"
    done
}
expect_no_leftovers() {  # only the files named are in the folder's output/ folder
    local extra
    extra=$(ls -A output | grep -vxF -f <(printf '%s\n' "$@"))
    [ -z "$extra" ] || fail "temporary files left: $extra"
}

# A KMZ of a point and MIB mebibytes of blanks, a megabyte or so zipped.
make_kmz_bomb() {  # PATH MIB
    "$PYTHON" - "$1" "$2" <<'EOF'
import sys, zipfile
path, mib = sys.argv[1], int(sys.argv[2])
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    with z.open("doc.kml", "w", force_zip64=True) as f:
        f.write(b'<?xml version="1.0"?><kml xmlns="http://www.opengis.net/kml/2.2"><Document>'
                b"<Placemark><name>p</name><Point><coordinates>37.6,55.7</coordinates>"
                b"</Point></Placemark>")
        block = b" " * (1 << 20)
        for _ in range(mib):
            f.write(block)
        f.write(b"</Document></kml>")
EOF
}

mkdir output
case $case_name in
memory-bbox)
    # Every 1:2 000 sheet of a large box in one union: more than 1 GB.
    echo earlier >output/o.txt
    run union bash -c 'ulimit -v 1000000; exec "$0" "$@"' "$CLI" --scale 2k --force --union \
        --bbox 41 19 82 180 --output-file output/o.txt
    expect_status union 1
    expect_said union "out of memory at bbox/41 19 82 180 (sheets at 1 : 2 000, --union)"
    expect_kept output/o.txt
    expect_no_leftovers o.txt
    ;;
memory-kmz)
    # A KMZ whose one KML, under the limit of what an archive may expand to,
    # is more than GDAL can hold in the memory allowed.
    make_kmz_bomb bomb.kmz 400
    echo earlier >output/o.gpkg
    run bomb bash -c 'ulimit -v 700000; exec "$0" "$@"' "$CLI" --scale 10k \
        --input-file bomb.kmz --output-file output/o.gpkg
    expect_status bomb 1
    expect_said bomb "out of memory at bomb.kmz (sheets at 1 : 10 000)"
    expect_kept output/o.gpkg
    expect_no_leftovers o.gpkg
    ;;
kmz-expands)
    # Past the limit: refused before GDAL reads it, in a line.
    make_kmz_bomb bomb.kmz 1100
    run bomb "$CLI" --scale 10k --input-file bomb.kmz
    expect_status bomb 1
    expect_said bomb "bomb.kmz: it expands to 1101 MiB, more than the limit of 1024 MiB"
    expect_lines_at_most bomb 1
    ;;
full-disk)
    # A file size limit stands for a full disk: each write past it fails
    # (the program ignores the signal that would end it).
    for out in o.txt o.geojson o.kml o.csv o.shp; do
        rm -rf output && mkdir output
        echo earlier >"output/$out"
        stem=${out%.*}
        ext=${out##*.}
        [ "$ext" = txt ] || echo earlier >"output/${stem}_input.$ext"
        run "$out" bash -c 'ulimit -f 10; exec "$0" "$@"' "$CLI" --scale 10k \
            --bbox 55 37 56 39 --output-file "output/$out"
        expect_status "$out" 1
        expect_said "$out" "output/$out"
        expect_kept "output/$out"
        [ "$ext" = txt ] || expect_kept "output/${stem}_input.$ext"
        expect_lines_at_most "$out" 2
    done
    rm -rf output && mkdir output
    echo earlier >output/list.txt
    run export bash -c 'ulimit -f 1; exec "$0" "$@"' "$CLI" --scale 10k --bbox 55 37 56 39 \
        --export output/list.txt --output-file /dev/null
    expect_status export 1
    expect_said export "output/list.txt"
    expect_kept output/list.txt
    expect_no_leftovers list.txt
    ;;
help-to-full-device)
    for option in --help --version; do
        run "help$option" "$CLI" "$option"
        expect_status "help$option" 0
        "$CLI" "$option" >/dev/full 2>"help$option.err"
        status=$?
        [ "$status" != 0 ] || fail "$option to /dev/full: exit 0"
        expect_said "help$option" "cannot write to standard output"
    done
    ;;
csv-long-row)
    # The second row is longer than GDAL reads as one line: its limit (10 MB
    # unless set) set to 100 kB, as a sanitizer build's reallocations make
    # reading 10 MB take minutes.
    "$PYTHON" -c '
with open("long.csv", "w") as f:
    f.write("name,lat,lon\na,55.7,37.6\nb,55.8," + "3" * 200_000 + "\nc,56.1,38.2\n")'
    run long env OGR_CSV_MAX_LINE_SIZE=100000 "$CLI" --scale 1m --from EPSG:4284 \
        --input-file long.csv
    expect_status long 1
    expect_said long "long.csv, layer long: GDAL cannot read on after feature a:"
    ;;
damaged-geopackage)
    # Pages in the middle of a GeoPackage of 20 000 points overwritten.
    "$PYTHON" -c '
print("name,lat,lon")
for i in range(20000):
    print(f"p{i},{50 + i % 10 * 0.1:.1f},{30 + i % 7 * 0.1:.1f}")' >points.csv
    ogr2ogr -f GPKG points.gpkg points.csv -oo X_POSSIBLE_NAMES=lon -oo Y_POSSIBLE_NAMES=lat \
        -a_srs EPSG:4284 -nln points || fail "ogr2ogr could not make the GeoPackage"
    "$PYTHON" -c '
data = bytearray(open("points.gpkg", "rb").read())
size = int.from_bytes(data[16:18], "big")
middle = len(data) // size // 2
data[middle * size:(middle + 3) * size] = b"\xab" * (3 * size)
open("damaged.gpkg", "wb").write(data)'
    run damaged "$CLI" --scale 1m --input-file damaged.gpkg
    expect_status damaged 1
    expect_said damaged "damaged.gpkg, layer points: GDAL cannot read on"
    expect_said damaged "malformed"
    ;;
unreadable-files)
    # Each refused in one line that says why.
    mkdir shp
    printf 'name,lat,lon\na,55.7,37.6\n' >a.csv
    ogr2ogr -f "ESRI Shapefile" shp/a.shp a.csv -oo X_POSSIBLE_NAMES=lon \
        -oo Y_POSSIBLE_NAMES=lat -a_srs EPSG:4284 || fail "ogr2ogr could not make the shapefile"
    rm shp/a.shx
    run noshx "$CLI" --scale 1m --input-file shp/a.shp
    expect_status noshx 1
    expect_said noshx "shp/a.shp: GDAL's ESRI Shapefile driver cannot read it: Unable to open"
    expect_lines_at_most noshx 1

    ogr2ogr -f GPKG whole.gpkg a.csv -oo X_POSSIBLE_NAMES=lon -oo Y_POSSIBLE_NAMES=lat
    head -c 100 whole.gpkg >cut.gpkg
    head -c 5000 /dev/zero | tr '\0' '\253' >>cut.gpkg
    run cut "$CLI" --scale 1m --input-file cut.gpkg
    expect_status cut 1
    expect_said cut "cut.gpkg: GDAL's GPKG driver cannot read it"
    expect_lines_at_most cut 1

    "$PYTHON" -c '
import sqlite3
db = sqlite3.connect("plain.sqlite")
db.execute("create table t(a, b)")
db.execute("insert into t values (1, 2)")
db.commit()'
    run sqlite "$CLI" --scale 1m --input-file plain.sqlite
    expect_status sqlite 1
    expect_lines_at_most sqlite 1

    # VirtualOGR tables, in a database GDAL reads: they would read other
    # files, here a.csv (and one whose file is gone): the whole database is
    # refused before GDAL opens it, since its other layers may read them.
    ogr2ogr -f SQLite virtual.sqlite a.csv -oo X_POSSIBLE_NAMES=lon -oo Y_POSSIBLE_NAMES=lat \
        -a_srs EPSG:4284 -nln points || fail "ogr2ogr could not make the database"
    "$PYTHON" -c '
import sqlite3
db = sqlite3.connect("virtual.sqlite")
db.execute("pragma writable_schema = on")
db.execute("insert into sqlite_master values (\"table\", \"v\", \"v\", 0, "
           "\"create virtual table v using VirtualOGR(\x27gone.csv\x27)\")")
db.execute("insert into sqlite_master values (\"table\", \"w\", \"w\", 0, "
           "\"create virtual table w using VirtualOGR(\x27a.csv\x27)\")")
db.execute("insert into geometry_columns values (\"v\", \"geometry\", 1, 2, 4284, \"WKB\")")
db.execute("insert into geometry_columns values (\"w\", \"geometry\", 1, 2, 4284, \"WKB\")")
db.commit()'
    run virtual "$CLI" --scale 1m --input-file virtual.sqlite
    expect_status virtual 1
    expect_said virtual 'virtual.sqlite: it holds the virtual table "v" (VirtualOGR), which may read other files'
    expect_lines_at_most virtual 1

    # Entities that expand a billion times: not GPX to GDAL, and no text.
    {
        echo '<?xml version="1.0"?>'
        echo '<!DOCTYPE g [<!ENTITY a "aaaaaaaaaa">'
        for i in 1 2 3 4 5 6 7 8; do
            prev=$([ "$i" = 1 ] && echo a || echo "e$((i - 1))")
            echo " <!ENTITY e$i \"$(printf "&$prev;%.0s" 1 2 3 4 5 6 7 8 9 10)\">"
        done
        echo ']>'
        echo '<gpx version="1.1" creator="t" xmlns="http://www.topografix.com/GPX/1/1">'
        echo '<wpt lat="55.7" lon="37.6"><name>&e8;</name></wpt></gpx>'
    } >laughs.gpx
    run laughs timeout 60 "$CLI" --scale 1m --input-file laughs.gpx
    expect_status laughs 1
    expect_lines_at_most laughs 2
    ;;
kml-driver)
    # The KML driver, not LIBKML (whose time per feature grows with the
    # features): its own schema element; 96 rows of 192 sheets (2'30" by
    # 3'45" in 4 by 12 degrees) finish at once.
    run kml "$CLI" --scale 10k --bbox 55 37 59 49 --output-file output/o.kml
    expect_status kml 0
    grep -q '<Schema name="sheets" id="sheets">' output/o.kml ||
        fail "o.kml was not written by GDAL's KML driver"
    [ "$(grep -c '<Placemark' output/o.kml)" = 18433 ] ||
        fail "o.kml holds $(grep -c '<Placemark' output/o.kml) placemarks, not 18 432 and the box"
    ;;
file-messages)
    # What is wrong with a file, said as it is: a .prj GDAL cannot read is
    # no missing CRS, and a coordinate of 1e308 no "inf arc-seconds".
    printf 'name,lon,lat\na,37.6,55.7\n' >a.csv
    ogr2ogr -f "ESRI Shapefile" p.shp a.csv -oo X_POSSIBLE_NAMES=lon -oo Y_POSSIBLE_NAMES=lat ||
        fail "ogr2ogr could not make p.shp"
    echo 'GEOGCS["broken", nonsense' >p.prj
    run prj "$CLI" --scale 1m --input-file p.shp
    expect_status prj 0
    expect_said prj "p.shp, layer p: its .prj holds no CRS GDAL can read: taken as EPSG:4284"
    printf 'name,lon,lat\nfar,1e308,55\n' >big.csv
    run big "$CLI" --scale 1m --input-file big.csv
    expect_status big 1
    expect_said big "feature far: the position 1e+308 55 (as the file gives it) is no place on the earth"
    ;;
layers-into-a-pipe)
    # --output-file /dev/stdout with a one-file layer format, standard output
    # a pipe: the file comes down the pipe whole.
    "$CLI" --scale 1m --format GPKG --output-file /dev/stdout 55.7 37.6 2>pipe.err | cat >piped.gpkg
    [ -s pipe.err ] && fail "into a pipe: $(head -c 400 pipe.err)"
    [ "$(ogrinfo -ro -so piped.gpkg sheets | grep -c 'Feature Count: 1')" = 1 ] ||
        fail "piped.gpkg does not hold the sheet"
    "$CLI" --scale 1m --format KML --output-file /proc/self/fd/1 55.7 37.6 2>pipe.err | cat >piped.kml
    grep -q "<Placemark" piped.kml || fail "piped.kml holds no placemark: $(head -c 400 pipe.err)"
    ;;
appends-at-once)
    # Eight --append runs into one GeoPackage at once: each waits for the
    # one before it, and every point is there.
    run first "$CLI" --scale 1m --output-file output/o.gpkg 55.5 37.5
    expect_status first 0
    for i in 1 2 3 4 5 6 7 8; do
        "$CLI" --scale 1m --append --output-file output/o.gpkg "5$i.5" "3$i.5" \
            >"append$i.out" 2>"append$i.err" &
    done
    wait
    for layer in input sheets; do
        [ "$(ogrinfo -ro -so output/o.gpkg "$layer" | grep -c 'Feature Count: 9')" = 1 ] ||
            fail "o.gpkg layer $layer: $(ogrinfo -ro -so output/o.gpkg "$layer" | grep Count)"
    done
    expect_no_leftovers o.gpkg
    ;;
kmz-zipped-kml)
    # A .kmz is the KML driver's KML zipped (LIBKML's time per feature grows
    # with the features): 18 432 sheets as for the .kml, read back by GDAL.
    run kmz "$CLI" --scale 10k --bbox 55 37 59 49 --output-file output/o.kmz
    expect_status kmz 0
    "$PYTHON" - output/o.kmz <<'EOF' || fail "o.kmz is not the KML driver's KML zipped"
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.namelist() == ["doc.kml"], z.namelist()
    kml = z.read("doc.kml").decode()
assert '<Schema name="sheets" id="sheets">' in kml
assert kml.count("<Placemark") == 18433, kml.count("<Placemark")
EOF
    [ "$(ogrinfo -ro -so output/o.kmz sheets | grep -c 'Feature Count: 18432')" = 1 ] ||
        fail "GDAL does not read 18 432 sheets back from o.kmz"
    expect_no_leftovers o.kmz
    ;;
outputs-over-inputs)
    # An output named after a file read for an input (a shapefile's other
    # files, a file of a folder input), and the two outputs in one file:
    # refused before anything is written, every file as it was.
    printf 'name,lon,lat\na,37.6,55.7\nb,30.3,59.9\n' >a.csv
    ogr2ogr -f "ESRI Shapefile" polys.shp a.csv -oo X_POSSIBLE_NAMES=lon \
        -oo Y_POSSIBLE_NAMES=lat -a_srs EPSG:4284 || fail "ogr2ogr could not make polys.shp"
    mkdir dir && cp polys.* dir/
    cp polys.shp polys_input.shp && cp polys.shx polys_input.shx && cp polys.dbf polys_input.dbf
    md5sum polys.* dir/* polys_input.* >before.md5
    n=0
    while IFS='|' read -r input option output; do
        n=$((n + 1))
        run "clash$n" "$CLI" --scale 1m --input-file "$input" "$option" "$output"
        expect_status "clash$n" 2
        expect_said "clash$n" "$option $output would write over"
    done <<'CASES'
polys.shp|--output-file|polys.dbf
polys.shp|--output-file|polys.shx
polys.shp|--output-file|polys.prj
polys.shp|--export|polys.dbf
polys.dbf|--output-file|polys.shp
dir|--output-file|dir/polys.shp
polys_input.shp|--output-file|polys.shp
CASES
    md5sum -c --quiet before.md5 || fail "a file read for an input was changed"
    # Another format beside the shapefile, and another name, are written.
    run beside "$CLI" --scale 1m --input-file polys.shp --output-file polys.gpkg
    expect_status beside 0
    run fgb "$CLI" --scale 1m --input-file polys_input.shp --output-file polys.fgb
    expect_status fgb 0
    echo earlier >output/same.txt
    run same "$CLI" --scale 1m --input-file polys.shp --output-file output/same.txt \
        --export output/./same.txt
    expect_status same 2
    expect_said same "is the --output-file"
    expect_kept output/same.txt
    ;;
unread-input-keeps-outputs)
    # An input that cannot be read at all: neither output is replaced.
    printf 'name,lon,lat\na,37.6,55.7\n' >a.csv
    ogr2ogr -f GPKG whole.gpkg a.csv -oo X_POSSIBLE_NAMES=lon -oo Y_POSSIBLE_NAMES=lat
    head -c 100 whole.gpkg >cut.gpkg
    ogr2ogr -f FlatGeobuf whole.fgb a.csv -oo X_POSSIBLE_NAMES=lon -oo Y_POSSIBLE_NAMES=lat
    head -c 60 whole.fgb >bad.fgb
    mkdir empty-folder
    for input in cut.gpkg bad.fgb empty-folder /dev/zero /proc/self/mem; do
        echo earlier >output/o.txt
        echo earlier >output/l.txt
        name=$(basename "$input")
        run "$name" "$CLI" --scale 1m --input-file a.csv --input-file "$input" \
            --output-file output/o.txt --export output/l.txt
        expect_status "$name" 1
        expect_said "$name" "nothing written, since $input could not be read"
        expect_kept output/o.txt output/l.txt
        expect_no_leftovers o.txt l.txt
    done
    # Layers too.
    run layers "$CLI" --scale 1m --input-file a.csv --output-file output/o.gpkg
    expect_status layers 0
    run layers-kept "$CLI" --scale 1m --input-file cut.gpkg --output-file output/o.gpkg
    expect_status layers-kept 1
    [ "$(ogrinfo -ro -so output/o.gpkg sheets | grep -c 'Feature Count: 1')" = 1 ] ||
        fail "o.gpkg was not kept as it was"
    ;;
incomplete-inputs)
    # A shapefile whose .dbf holds fewer records than its .shp shapes, and
    # empty files named as GIS files: failures, not empty answers.
    printf 'name,lon,lat\na,37.6,55.7\nb,30.3,59.9\nc,60.6,56.8\n' >three.csv
    head -2 three.csv >one.csv
    for n in one three; do
        ogr2ogr -f "ESRI Shapefile" "$n.shp" "$n.csv" -oo X_POSSIBLE_NAMES=lon \
            -oo Y_POSSIBLE_NAMES=lat -a_srs EPSG:4284 || fail "ogr2ogr could not make $n.shp"
    done
    cp one.dbf three.dbf
    run records "$CLI" --scale 1m --input-file three.shp
    expect_status records 1
    expect_said records "its .dbf holds 1 record for the 3 shapes of its .shp"
    for ext in gpkg fgb geojson gpx kml shp; do
        : >"empty.$ext"
        run "empty-$ext" "$CLI" --scale 1m --input-file "empty.$ext"
        expect_status "empty-$ext" 1
        expect_said "empty-$ext" "empty.$ext: it is empty (0 bytes)"
    done
    # An empty list of requests is no failure.
    : >empty.txt
    run empty-text "$CLI" --scale 1m --input-file empty.txt
    expect_status empty-text 0
    ;;
*)
    fail "no case $case_name"
    ;;
esac
[ "$failures" = 0 ] && echo "ok [$case_name]"
exit $((failures > 0))
