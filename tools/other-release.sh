#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs the test command in a clean clone of this checkout's HEAD inside a root of the other
# Debian release: Debian 13 from a Debian 12 machine, Debian 12 from a Debian 13 one.
# The root is made with debootstrap the first time (a few minutes) and kept, with the
# packages the tests install into it, in $TEMPOLINO_ROOTS (default /var/cache/tempolino);
# it is made again when it is not there. The tests run in private mount, network and PID
# namespaces, so the servers, displays and processes they start are their own and meet
# nobody else's; two runs at once share only the root's packages.
# Usage: other-release.sh [STAGE...]   (the stages tools/test.sh takes; none: all of them)
set -eu
cd "$(dirname "$0")/.."
source_dir=$(pwd)

. /etc/os-release
case "${VERSION_CODENAME:-}" in
bookworm) other=trixie number=13 ;;
trixie) other=bookworm number=12 ;;
*)
    echo "other-release.sh: this is ${PRETTY_NAME:-an unknown system}; it runs on Debian 12 or 13" >&2
    exit 1
    ;;
esac
if [ "$(id -u)" -ne 0 ]; then
    exec sudo "$0" "$@"
fi
for tool in debootstrap unshare flock git ip; do
    if ! command -v "$tool" >/dev/null; then
        echo "Installing debootstrap..."
        env DEBIAN_FRONTEND=noninteractive apt-get update -qq
        env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
            debootstrap util-linux git iproute2 >/dev/null
        break
    fi
done

roots=${TEMPOLINO_ROOTS:-/var/cache/tempolino}
root=$roots/debian-$number
mkdir -p "$roots"

# The archive this machine installs from serves both releases.
mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null |
    grep -v -- '-security' | head -n 1)
if [ -z "$mirror" ]; then
    mirror=$(sed -n 's/^deb  *\(\[[^]]*\] *\)\{0,1\}\([^ ]*\) .*/\2/p' /etc/apt/sources.list 2>/dev/null |
        grep -v -- '-security' | head -n 1)
fi
: "${mirror:=http://deb.debian.org/debian}"

# in_root [--offline] COMMAND...: runs COMMAND as root inside the root, in mount and PID
# namespaces of its own (and a network one of its own with --offline), with its own /tmp,
# /run and /dev/shm. tini as its first process reaps what the servers leave behind.
in_root() {
    net=""
    if [ "$1" = --offline ]; then
        net="-n"
        shift
    fi
    # shellcheck disable=SC2016
    unshare -m $net -p -f --propagation private sh -c '
        set -e
        r=$1
        shift
        mount --rbind /dev "$r/dev"
        mount -t tmpfs -o mode=1777 tmpfs "$r/dev/shm"
        mount -t proc proc "$r/proc"
        mount --rbind /sys "$r/sys"
        mount -t tmpfs -o mode=1777 tmpfs "$r/tmp"
        mkdir -m 1777 "$r/tmp/.X11-unix"
        mount -t tmpfs -o mode=755 tmpfs "$r/run"
        mkdir -p "$r/run/lock" "$r/run/user"
        ip link set lo up
        exec chroot "$r" /usr/bin/tini -s -- env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
            PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
            CI="${CI:-}" "$@"
    ' sh "$root" "$@"
}

# Made once, under a lock, and moved into place only when whole.
exec 9>"$roots/debian-$number.lock"
flock 9
if [ ! -f "$root/.tempolino-ready" ]; then
    rm -rf "$root" "$root.new"
    echo "Making a Debian $number root in $root with debootstrap (from $mirror)..."
    started=$(date +%s)
    debootstrap --variant=minbase --include=git,tini,ca-certificates "$other" "$root.new" "$mirror" \
        >"$roots/debian-$number.debootstrap.log" 2>&1 || {
        echo "debootstrap failed; the end of its log:" >&2
        tail -n 20 "$roots/debian-$number.debootstrap.log" >&2
        exit 1
    }
    security=$(echo "$mirror" | sed 's|/debian/*$|/debian-security|')
    cat >"$root.new/etc/apt/sources.list" <<EOF
deb $mirror $other main
deb $mirror $other-updates main
deb $security $other-security main
EOF
    # The tests' packages are installed without their recommendations, as on the machine.
    echo 'APT::Install-Recommends "false";' >"$root.new/etc/apt/apt.conf.d/90tempolino"
    mkdir -p "$root.new/work"
    touch "$root.new/.tempolino-ready"
    mv "$root.new" "$root"
    echo "The root took $(($(date +%s) - started)) s to make."
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"

# A clean clone of what is committed here, in a folder of this run's own.
run=$(mktemp -d "$root/work/run.XXXXXX")
trap 'rm -rf "$run"' EXIT INT TERM
git clone --quiet --no-hardlinks "$source_dir" "$run/src"
inside=/work/$(basename "$run")/src

# What the tests need is installed under the lock, with the network; the tests run without.
in_root sh -c "cd $inside && ./tools/install-deps.sh test"
flock -u 9
echo "== Debian $number ($other) root: ${*:-every stage}"
in_root --offline sh -c "cd $inside && exec ./tools/test.sh $*"
