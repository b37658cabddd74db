#!/usr/bin/env bash
# Builds every threaded test program (a tests/<dir> holding a THREADED file)
# under ThreadSanitizer and runs each twice: with the machine's worker pool,
# then with 8 workers whatever the machine and small pictures cut into
# one-row strips, so strip races show on small machines and small pictures
# too. A TSan report fails the run.
#   scripts/test_threaded.sh [BUILD_DIR]
# QZ_TSAN_JOBS runs set how many runs go at once (half the cores by default:
# each run starts its own worker pool, and the whole-program cases wait on
# a virtual X server, so a full machine only stretches them). Each run's
# output is printed whole when it ends; the failed runs are named at the end
# and make the exit status 1.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-tsan}
case $build in /*) ;; *) build="$PWD/$build" ;; esac
cd "$root"
programs=()
for marker in tests/*/THREADED; do programs+=("test_$(basename "$(dirname "$marker")")"); done
QZ_SANITIZE=thread QZ_BUILD_TARGETS="${programs[*]}" bash scripts/build.sh "$build"

jobs=${QZ_TSAN_JOBS:-$(( $(nproc) / 2 ))}
[ "$jobs" -ge 1 ] || jobs=1
# TSan's shadow memory needs a fixed address layout on kernels with wide
# mmap randomisation.
norandom=()
if setarch "$(uname -m)" -R true 2>/dev/null; then norandom=(setarch "$(uname -m)" -R); fi
logs=$(mktemp -d "${TMPDIR:-/tmp}/tsan-runs-XXXXXX")
trap 'rm -rf "$logs"' EXIT
export QZ_DATA_DIR="$build" QZ_HOST=headless TSAN_OPTIONS="halt_on_error=1"
export build logs
export norandom_command="${norandom[*]}"

one_run() {  # program, then the worker count ("" for the machine's)
  local program=$1 workers=$2 binary status start
  local title="$program${workers:+ (QZ_WORKERS=$workers)}"
  local log="$logs/$program-${workers:-pool}.log"
  # Some test programs live in a subfolder of tests/ (widgets/test_widgets).
  binary=$(find "$build/tests" -type f -name "$program" -perm -u+x | head -n 1)
  # A program that drives the X11 host (its folder's tests run it under a
  # virtual display) gets a virtual display of its own here too.
  local display=""
  if grep -qs run_under_xvfb "tests/${program#test_}/CMakeLists.txt"; then display="sh tests/x11/run_under_xvfb.sh"; fi
  start=$SECONDS
  status=0
  # shellcheck disable=SC2086 # the setarch and display commands are words of their own
  QZ_WORKERS="$workers" QZ_STRIP_PIXELS="${workers:+1}" \
    timeout 600 $norandom_command $display "$binary" >"$log" 2>&1 || status=$?
  # One run's output at a time, whole, so parallel runs do not interleave.
  {
    flock 9
    echo "--- $title"
    cat "$log"
    if [ "$status" -eq 0 ]; then
      echo "--- $title: passed in $((SECONDS - start)) s"
    else
      echo "--- $title: FAILED (exit status $status) after $((SECONDS - start)) s"
      echo "$title" >>"$logs/failed"
    fi
  } 9>>"$logs/lock"
  return 0
}
export -f one_run

for program in "${programs[@]}"; do printf '%s\0\0%s\0%s\0' "$program" "$program" 8; done |
  xargs -0 -n 2 -P "$jobs" bash -c 'one_run "$@"' _
if [ -s "$logs/failed" ]; then
  echo "=== ThreadSanitizer runs that failed:"
  cat "$logs/failed"
  exit 1
fi
echo "=== ThreadSanitizer: all ${#programs[@]} threaded programs passed twice"
