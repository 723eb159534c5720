#!/bin/sh
# Tries the README's build command on a clean Debian system of release SUITE (bookworm, trixie):
# makes a minimal chroot with debootstrap, clones this project's committed HEAD into it and runs
# `tools/build.sh run` or `tools/build.sh test` there as root, as a new user would. Root only.
#
#   tools/debian.sh SUITE run|test
#
# The chroot has its own /tmp, /dev/shm and process tree, and its X servers run in a private
# network namespace, so that none of them meets the machine's own. The packages are installed
# first with network (`tools/build.sh fetch`), then the command runs without. "run" gives the
# program an Xvfb screen (a new user's desktop) and leaves it with Escape twice. Every mount is
# made in a private mount namespace, so none outlives the script however it ends; the chroot is
# then removed (set SNAPWIT_KEEP_CHROOT=1 to keep it). Downloaded packages are kept in
# /var/cache/snapwit-debian/SUITE for the next run; a chroot of the machine's own release also
# starts from its apt cache. apt checks every file against the archive's hashes. Takes half an
# hour for "test".
# For a mirror that serves no source packages, SNAPWIT_FREEGLUT=FOLDER hands the Windows build a
# freeglut source fetched beforehand with `tools/freeglut_for_windows.sh FOLDER fetch`.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
suite=${1:-}
mode=${2:-}
case "$mode:$suite" in
    run:*[!a-z0-9-]* | test:*[!a-z0-9-]* | run: | test:) mode= ;;
esac
case "$mode" in
    run | test) ;;
    *) echo "usage: tools/debian.sh SUITE run|test (SUITE a release name: trixie)" >&2; exit 2 ;;
esac
[ "$(id -u)" -eq 0 ] || { echo "tools/debian.sh needs root (debootstrap, chroot)" >&2; exit 1; }
cache=/var/cache/snapwit-debian/$suite
. "$top/tools/debian_source.sh"
path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin

# Runs a command in the chroot as its root with a new user's environment.
in_chroot() {  # command...
    chroot "$root" env -i HOME=/root PATH=$path TERM=dumb "$@"
}

# The same, in a network namespace of its own with only a loopback device: X servers there are
# apart from the machine's, whose abstract sockets a shared namespace would let them meet.
isolated() {  # command...
    unshare --net sh -c 'ip link set lo up && exec "$@"' sh \
        chroot "$root" env -i HOME=/root PATH=$path TERM=dumb "$@"
}

# Hard-links downloaded packages into a folder (copies them across file systems): no space taken,
# and no apt cache or its lock is shared.
keep_packages() {  # folder, package files...
    folder=$1
    shift
    for deb in "$@"; do
        [ -f "$deb" ] || continue
        ln -f "$deb" "$folder/" 2>/dev/null || cp "$deb" "$folder/"
    done
}

# Mounts what a running system has and copies the packages already downloaded into the chroot.
# Inside the private mount namespace.
prepare() {
    mount -t proc proc "$root/proc"
    mount --rbind /sys "$root/sys"
    mount --make-rslave "$root/sys"
    mount --bind /dev "$root/dev"
    mount --bind /dev/pts "$root/dev/pts"
    mount -t tmpfs tmpfs "$root/dev/shm"
    mount -t tmpfs tmpfs "$root/tmp"
    chmod 1777 "$root/tmp"
    cp -L /etc/resolv.conf "$root/etc/resolv.conf"
    # The machine's own packages serve a chroot of its release only.
    host_cache=/var/cache/apt/archives
    [ "$(debian_source | cut -d' ' -f2)" = "$suite" ] || host_cache=/nonexistent
    keep_packages "$root/var/cache/apt/archives" "$host_cache"/*.deb "$cache"/*.deb
}

# The README's run command with a screen to run on, left with Escape twice once its window shows.
run_with_screen() {
    isolated sh -c '
        Xvfb :1 -screen 0 1280x720x24 -nolisten tcp >/tmp/xvfb.log 2>&1 &
        export DISPLAY=:1
        cd /root/snapwit
        tools/build.sh run >/tmp/run.log 2>&1 &
        snapwit=$!
        tries=0
        until xdotool getmouselocation >/dev/null 2>&1 || [ $tries -ge 300 ]; do
            tries=$((tries + 1))
            sleep 0.1
        done
        # The build comes first: minutes on a busy machine.
        if timeout 900 xdotool search --sync --onlyvisible --name . >/dev/null; then
            xdotool key Escape
            sleep 0.5
            xdotool key Escape
        else
            echo "no window" >&2
            kill $snapwit
        fi
        status=0
        wait $snapwit || status=$?
        tail -n 20 /tmp/run.log
        echo "tools/build.sh run exited with status $status"
        exit $status'
}

# The part that runs in the private mount and process namespaces: everything after debootstrap.
inner() {
    prepare
    status=0
    in_chroot sh -c "cd /root/snapwit && tools/build.sh fetch $mode" || status=$?
    if [ "$mode" = run ] && [ $status -eq 0 ]; then
        in_chroot sh -c 'DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
            --no-install-recommends xvfb xdotool >/dev/null' || status=$?
        [ $status -ne 0 ] || run_with_screen || status=$?
    elif [ $status -eq 0 ]; then
        isolated sh -c 'cd /root/snapwit && exec tools/build.sh test' || status=$?
    fi
    mkdir -p "$cache"
    keep_packages "$cache" "$root"/var/cache/apt/archives/*.deb
    return $status
}

if [ "${SNAPWIT_DEBIAN_ROOT:-}" ]; then
    root=$SNAPWIT_DEBIAN_ROOT
    inner
    exit
fi

root=$(mktemp -d "/var/tmp/snapwit-debian-$suite.XXXXXX")
chmod 755 "$root"  # a system's root, which apt's own user must get through

# Removes the chroot once nothing is mounted in it; it never crosses into another file system.
clean_up() {
    if grep -q " $root/" /proc/mounts; then
        echo "mounts left under $root: not removed" >&2
    elif [ "${SNAPWIT_KEEP_CHROOT:-}" != 1 ]; then
        rm -rf --one-file-system "$root"
    fi
}
trap clean_up EXIT
trap 'exit 1' HUP INT TERM

start=$(date +%s)
# shellcheck disable=SC2046  # the archive and the release, as two words
set -- $(debian_source)
[ $# -eq 2 ] || { echo "no Debian archive in this system's apt sources" >&2; exit 1; }
archive=$1
echo "debootstrap $suite from $archive into $root"
debootstrap --variant=minbase "$suite" "$root" "$archive" >"$root.debootstrap.log" 2>&1 ||
    { tail -n 20 "$root.debootstrap.log" >&2; exit 1; }
rm -f "$root.debootstrap.log"
git clone -q "$top" "$root/root/snapwit"
if [ -n "${SNAPWIT_FREEGLUT:-}" ]; then
    mkdir -p "$root/root/snapwit/build-windows/freeglut"
    cp -a "$SNAPWIT_FREEGLUT/source" "$root/root/snapwit/build-windows/freeglut/"
fi
echo "cloned $(git -C "$root/root/snapwit" log -1 --format='%h %s' | cut -c1-80)"

# A new mount namespace whose mounts vanish with it, and a new process tree whose processes the
# kernel ends with it.
status=0
SNAPWIT_DEBIAN_ROOT=$root unshare --mount --propagation private --pid --fork \
    "$top/tools/debian.sh" "$suite" "$mode" || status=$?
echo "tools/debian.sh $suite $mode: status $status after $(( ($(date +%s) - start) / 60 )) min"
exit $status
