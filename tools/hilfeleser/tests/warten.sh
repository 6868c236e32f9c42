# Waiting helpers of the help viewer's test scripts (sourced).
# log_has <file> <line> [seconds]: the file holds a line equal to <line>.
log_has() {
  local i
  for ((i = 0; i < ${3:-20} * 20; i++)); do
    grep -qxF -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.05
  done
  return 1
}
# ended <pid> [seconds]: the process is gone.
ended() {
  local i
  for ((i = 0; i < ${2:-10} * 20; i++)); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.05
  done
  return 1
}
