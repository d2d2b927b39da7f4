#!/usr/bin/env bash
# Sets up, builds and runs the game; every argument goes to the game (see README.md for the options).
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/setup.sh"
export VX_ASSETS="${VX_ASSETS:-$root/assets}"
exec "$root/build/vortanix" "$@"
