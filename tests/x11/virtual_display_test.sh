#!/bin/sh
# A command run on a virtual display runs on the server started for it,
# whatever display numbers other tests' servers hold: here every number
# drawn at random is one another server holds (a stand-in `od` answers it),
# and that server has a size of its own, which the command must not see.
# Skipped (code 77) where Xvfb or xdpyinfo is missing.
for tool in Xvfb xdpyinfo shuf; do command -v $tool >/dev/null 2>&1 || { echo "$tool is missing"; exit 77; }; done
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/stop_server.sh"
dir=$(mktemp -d) || exit 1
other=
trap '[ -n "$other" ] && stop_server $other; rm -rf "$dir"' EXIT
trap 'exit 143' TERM INT HUP
size() { xdpyinfo -display ":$1" 2>/dev/null | sed -n 's/^ *dimensions: *\([0-9x]*\) pixels.*/\1/p'; }

# The other test's server, 320x200, on a number of its own; ours once it
# answers with that size.
for n in $(shuf -i 20000-29999 -n 20); do
  Xvfb ":$n" -screen 0 320x200x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  other=$!
  i=0
  while [ "$(size $n)" != 320x200 ] && [ $i -lt 300 ] && kill -0 $other 2>/dev/null; do
    sleep 0.1
    i=$((i + 1))
  done
  kill -0 $other 2>/dev/null && [ "$(size $n)" = 320x200 ] && break
  stop_server $other
  other=
done
[ -n "$other" ] || { echo "the other server would not start"; exit 1; }

mkdir "$dir/bin"
printf '#!/bin/sh\necho %s\n' $((n - 100)) >"$dir/bin/od"
chmod +x "$dir/bin/od"
seen=$(PATH="$dir/bin:$PATH" sh "$here/../support/virtual_display.sh" 640x480x24 sh -c 'xdpyinfo | sed -n "s/^ *dimensions: *\([0-9x]*\) pixels.*/\1/p"')
status=$?
[ $status -eq 0 ] || { echo "virtual_display.sh failed ($status)"; exit 1; }
[ "$seen" = 640x480 ] || { echo "the command ran on a display of $seen, not on its own of 640x480"; exit 1; }
[ "$(size $n)" = 320x200 ] || { echo "the other server went"; exit 1; }
echo "ran on its own display"
