# stop_server PID: ends a virtual X server this shell started, and waits
# for it; its exit status is the server's. Xvfb misses a TERM that comes
# just before it goes to sleep with no client left (-noreset keeps it up),
# and then sleeps on for good; so the TERM is said again until the server
# is gone, and after 5 s it is killed.
stop_server() {
  kill "$1" 2>/dev/null
  (
    i=0
    while [ $i -lt 50 ]; do
      sleep 0.1
      kill "$1" 2>/dev/null || exit 0
      i=$((i + 1))
    done
    kill -KILL "$1" 2>/dev/null
  ) &
  nag=$!
  wait "$1" 2>/dev/null
  status=$?
  kill $nag 2>/dev/null
  wait $nag 2>/dev/null
  return $status
}
