#!/usr/bin/env bash
# Measures ./run or ./test on a fresh Debian 12 system: a minimal bookworm made
# by debootstrap in FOLDER, with this commit's tree cloned into it. Prints the
# time the command took and what apt downloaded for it. Needs root and
# debootstrap; leaves FOLDER for a look afterwards.
#   scripts/fresh-machine.sh run FOLDER     ./run, until the desktop program's window is up
#   scripts/fresh-machine.sh test FOLDER    ./test (after ./run, if that ran there first)
set -euo pipefail
command=$1
root=$2
top=$(cd "$(dirname "$0")/.." && pwd)
[ "$(id -u)" -eq 0 ] || { echo "$0: needs root (debootstrap, chroot)" >&2; exit 1; }
if [ ! -x "$root/bin/bash" ]; then
  debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >/dev/null
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
# The certificates this machine trusts, where its network needs its own.
if [ -d /usr/local/share/ca-certificates ]; then
  mkdir -p "$root/usr/local/share/ca-certificates" "$root/etc/ssl/certs"
  cp -r /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/"
  [ -f /etc/ssl/certs/ca-certificates.crt ] &&
    cp /etc/ssl/certs/ca-certificates.crt "$root/etc/ssl/certs/ca-certificates.crt"
fi
mountpoint -q "$root/proc" || mount -t proc proc "$root/proc"
mountpoint -q "$root/dev" || mount --rbind /dev "$root/dev"
mountpoint -q "$root/sys" || mount --rbind /sys "$root/sys"
cleanup() { umount -R "$root/dev" "$root/sys" 2>/dev/null || true; umount "$root/proc" 2>/dev/null || true; }
trap cleanup EXIT
if [ ! -d "$root/root/sheetpick" ]; then
  git -C "$top" archive --format=tar --prefix=sheetpick/ HEAD | tar -x -C "$root/root"
fi
cache=$root/var/cache/apt/archives
before=$(find "$cache" -name '*.deb' -printf '%s\n' 2>/dev/null | awk '{s+=$1} END {print s+0}')
start=$(date +%s)
case $command in
  run)
    # The window is up once the program has run for a while without failing.
    set +e
    chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin \
      NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt QT_QPA_PLATFORM=offscreen bash -c 'cd /root/sheetpick && exec timeout --preserve-status -s TERM 600 ./run' &
    runner=$!
    while kill -0 $runner 2>/dev/null && ! pgrep -f 'build/bin/SheetPick' >/dev/null; do sleep 1; done
    sleep 3
    up=$(pgrep -f 'build/bin/SheetPick' || true)
    end=$(date +%s)
    [ -n "$up" ] && kill $up
    wait $runner
    set -e
    [ -n "$up" ] || { echo "$0: ./run did not start the desktop program" >&2; exit 1; } ;;
  test)
    chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin \
      NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt bash -c 'cd /root/sheetpick && ./test'
    end=$(date +%s) ;;
  *) echo "usage: $0 run|test FOLDER" >&2; exit 2 ;;
esac
after=$(find "$cache" -name '*.deb' -printf '%s\n' | awk '{s+=$1} END {print s+0}')
echo "./$command on a fresh bookworm: $(( (end - start) / 60 )) min $(( (end - start) % 60 )) s," \
  "$(( (after - before) / 1000000 )) MB downloaded by apt"
