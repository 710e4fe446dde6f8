# Sourced by the runner tests. ends_within <pid> <seconds>: true once the process has ended, false if
# it still runs after that many seconds.
ends_within() {
  local pid=$1 tenths=$(($2 * 10))
  for _ in $(seq "$tenths"); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}
