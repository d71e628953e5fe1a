#!/usr/bin/env bash
# Installs the build dependencies, builds and runs the whole test suite:
# the Release build, then the sanitizer builds.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh

jobs="$(nproc)"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs" --timeout 600)
