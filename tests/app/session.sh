# The end-to-end tests' session: the shared shell library
# (scripts/lib/harness.sh, which lists what it offers) with a session
# begun. Source it with `jingler` set to the program.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/harness.sh"
session_begin e2e
