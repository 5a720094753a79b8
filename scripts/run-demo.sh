#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and starts the editor in demo mode.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
if [ -x build/release/apps/quarix-editor/quarix-editor ]; then
    exec build/release/apps/quarix-editor/quarix-editor --demo "$@"
fi
echo "The editor's main window is not built yet; the libraries and tests are." >&2
