#!/bin/sh
# Starts a program of the monkey run cut off from the network and from the
# files of this machine. It runs inside `unshare --mount --net` (a mount and
# a network namespace of its own, where the loopback device is the only
# network device), makes the root file system read-only for the program,
# lays an overlay over every top-level folder so that whatever the program
# writes there lands in STAGE/upper/<folder> (where the monkey looks after
# the run) and never in the real files, binds the folders the program may
# write to (its scratch folder, the X server's socket folder) back over the
# overlays, gives it a shared-memory folder of its own and then becomes the
# program (same process, so the monkey's process id stays the program's).
#
#   monkey-jail.sh STAGE WRITABLE... -- PROGRAM ARGUMENTS...
#
# STAGE must lie outside the folders overlaid (the monkey makes it below
# /dev/shm).
set -eu
stage=$1
shift
mkdir -p "$stage/keep" "$stage/upper" "$stage/work"
: >"$stage/kept"
n=0
while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do
  n=$((n + 1))
  mkdir -p "$stage/keep/$n"
  mount --bind "$1" "$stage/keep/$n"
  printf '%s %s\n' "$n" "$1" >>"$stage/kept"
  shift
done
[ "$#" -gt 1 ] || { echo "monkey-jail: no program after --" >&2; exit 2; }
shift

if command -v ip >/dev/null 2>&1; then ip link set lo up; fi

mount -o remount,bind,ro /
for dir in /*; do
  [ -d "$dir" ] && [ ! -L "$dir" ] || continue
  case "$dir" in /proc | /sys | /dev) continue ;; esac
  name=${dir#/}
  mkdir -p "$stage/upper/$name" "$stage/work/$name"
  if ! mount -t overlay overlay -o "lowerdir=$dir,upperdir=$stage/upper/$name,workdir=$stage/work/$name" "$dir"; then
    # No overlay here: the folder is at least kept from being written.
    echo "monkey-jail: $dir cannot be overlaid; it is read-only for the program" >&2
    mount --bind "$dir" "$dir" && mount -o remount,bind,ro "$dir"
  fi
done
mount -o remount,bind,ro /sys
while read -r n path; do
  mount --bind "$stage/keep/$n" "$path"
done <"$stage/kept"
mount -t tmpfs -o mode=1777,size=1g tmpfs /dev/shm
exec "$@"
