#!/bin/sh
# Runs one test process in a home of its own: a fresh folder in the system's temporary
# folder holds HOME, the XDG folders and TMPDIR of this process alone, the command history is
# redirected into it, and the folder is removed when the process ends. No test reads or
# writes the user's files, and tests of one program running in parallel never see each
# other's settings or history. The path stays short: sockets are made in TMPDIR.
# Usage: rumah_uji.sh NAME [VARIABLE=VALUE...] -- PROGRAM [ARG...]
set -eu
rumah=$(mktemp -d "${TMPDIR:-/tmp}/kavreno-uji-$1-XXXXXX")
shift
for d in config data cache state run tmp; do mkdir -m 700 "$rumah/$d"; done
unset APPDATA
export HOME="$rumah" XDG_CONFIG_HOME="$rumah/config" XDG_DATA_HOME="$rumah/data" XDG_CACHE_HOME="$rumah/cache" \
  XDG_STATE_HOME="$rumah/state" XDG_RUNTIME_DIR="$rumah/run" TMPDIR="$rumah/tmp" KAVRENO_UJI_RIWAYAT=1
while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do
  export "$1"
  shift
done
shift
set +e
"$@"
status=$?
chmod -R u+rwx "$rumah" 2>/dev/null
rm -rf "$rumah"
exit "$status"
