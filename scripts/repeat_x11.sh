#!/usr/bin/env bash
# Runs the X11 and whole-program tests (every X11 test, the program started
# as a user starts it, the xwd, session and batch tests) all at once, round
# after round, optionally with busy loops on some cores, and prints how
# often each test failed. Use it to show a flake is gone.
#   scripts/repeat_x11.sh [-b BUILD] [-l LOOPS] [-r REGEX] ROUNDS
# BUILD is a configured build folder (build by default; build-address-undefined
# for ASan+UBSan), built first. LOOPS busy loops (0 by default; `nproc` for
# every core) run through all rounds. The tests and the loops run at nice 15,
# so other people's builds go first. Logs of rounds with failures stay in a
# folder it names; the exit status is 1 when any test failed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=build loops=0
regex='^(X11|ProgramOnX11|ProgramRunOnX11|Program\.|ProgramStart|Xwd|Session|Batch|ExitWait)'
usage="usage: scripts/repeat_x11.sh [-b BUILD] [-l LOOPS] [-r REGEX] ROUNDS"
while getopts "b:l:r:" option; do
  case $option in
    b) build=$OPTARG ;;
    l) loops=$OPTARG ;;
    r) regex=$OPTARG ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
rounds=${1:?$usage}
case $build in /*) ;; *) build="$root/$build" ;; esac
[ -f "$build/CMakeCache.txt" ] || { echo "repeat_x11: $build is not a configured build" >&2; exit 2; }
# Built as it was configured: the cache says which sanitizer.
sanitize=$(sed -n 's/^QZ_SANITIZE:[A-Z]*=//p' "$build/CMakeCache.txt")
QZ_SANITIZE=$sanitize "$root/scripts/build.sh" "$build" >/dev/null
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$root/tests/lsan.supp"
count=$(ctest --test-dir "$build" -N -R "$regex" | sed -n 's/^Total Tests: //p')
[ "${count:-0}" -gt 0 ] || { echo "repeat_x11: no test matches $regex" >&2; exit 2; }

loopPids=()
stopLoops() { for pid in "${loopPids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap stopLoops EXIT
for _ in $(seq 1 "$loops"); do
  nice -n 15 sh -c 'while :; do :; done' &
  loopPids+=($!)
done

logs=$(mktemp -d "${TMPDIR:-/tmp}/repeat-x11-XXXXXX")
failures="$logs/failures.txt"
# A failed whole-program case leaves its folder (script, stderr, screens) here.
export QZ_KEEP_FAILED="$logs/cases"
: >"$failures"
for round in $(seq 1 "$rounds"); do
  log="$logs/round-$round.log"
  # Every test at once: that is where programs and X servers crowd each other.
  if nice -n 15 ctest --test-dir "$build" -R "$regex" -j "$count" --timeout 300 --output-on-failure >"$log" 2>&1; then
    rm -f "$log"
    echo "round $round: all $count passed"
  else
    # ctest's closing list: "  12 - Name (Failed)", a parameterised case's
    # name followed by "  # GetParam() = ..." before the reason.
    sed -n '/The following tests FAILED/,$s/^[[:space:]]*[0-9]* - \([^ ]*\).* (\([^()]*\))$/\1 \2/p' "$log" | tee -a "$failures" |
      sed "s/^/round $round: /"
  fi
done

echo
echo "$rounds rounds of $count tests in $(basename "$build"), $loops busy loops:"
if [ ! -s "$failures" ]; then
  echo "no failures"
  rm -r "$logs"
  exit 0
fi
printf '%-70s %s\n' "test (how it failed)" "rounds"
sort "$failures" | uniq -c | sort -rn | awk '{n=$1; $1=""; printf "%-70s %d\n", substr($0, 2), n}'
echo "logs of the failed rounds: $logs"
exit 1
