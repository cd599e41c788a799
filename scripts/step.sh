# Sourced by the project's scripts. `step TEXT` names what the script does
# next; when a command fails, the script stops and says on standard error
# which step failed. A script that gets to its end has succeeded and exits 0.
vorn_step="starting"
step() { vorn_step=$1; }
vorn_report_failure() {
  echo "$(basename "$0"): failed while $vorn_step (exit status $1)" >&2
}
set -E
trap 'vorn_report_failure $?' ERR
