#!/bin/sh
# A virtual X server that misses the TERM sent to it at the end of a test
# must still go, or the test waits on it until its time runs out: stand-ins
# here miss the first TERM, or every TERM.
. "$(cd "$(dirname "$0")" && pwd)/../support/stop_server.sh"
fail=0
check() {  # name, stand-in's script, longest wait in seconds
  sh -c "$2" &
  pid=$!
  sleep 0.2
  start=$(date +%s)
  stop_server $pid
  took=$(($(date +%s) - start))
  if kill -0 $pid 2>/dev/null; then
    echo "$1: still running"; fail=1
  elif [ $took -gt $3 ]; then
    echo "$1: took $took s"; fail=1
  else
    echo "$1: stopped"
  fi
}
check "a server that hears TERM" 'while :; do sleep 0.05; done' 2
check "a server that misses the first TERM" 'trap "trap - TERM" TERM; while :; do sleep 0.05; done' 2
check "a server that misses every TERM" 'trap "" TERM; while :; do sleep 0.05; done' 8
exit $fail
