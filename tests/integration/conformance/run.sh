#!/usr/bin/env bash
# Installs the pinned JavaScript client into the build folder (again only when
# the lock file changes) and runs the conformance test against the local
# backend executable.
#   run.sh SOURCE_DIR BUILD_DIR BACKEND_EXECUTABLE
set -euo pipefail
src=$1
build=$2
backend=$3

mkdir -p "$build"
if [ ! -d "$build/node_modules" ] || ! cmp -s "$src/package-lock.json" "$build/installed.lock"; then
    cp "$src/package.json" "$src/package-lock.json" "$build/"
    (cd "$build" && npm ci --no-audit --no-fund --loglevel=error)
    cp "$src/package-lock.json" "$build/installed.lock"
fi

# Node resolves packages next to the script, so the script runs from there.
cp "$src/conformance.test.mjs" "$build/"
cd "$build"
VELMAR_BACKEND_EXE="$backend" exec node --test --test-reporter=spec conformance.test.mjs
