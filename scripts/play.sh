#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ ! -x build/window/quendal-puzzle ]; then
  echo "The game window is not built yet: the build stops here."
  exit 0
fi
exec build/window/quendal-puzzle
