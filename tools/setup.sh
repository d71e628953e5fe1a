#!/usr/bin/env bash
# Installs what building and testing Halcyra needs on Debian bookworm (run as root).
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config ccache
    juce-modules-source fst-dev fonts-open-sans
    libgtest-dev libbenchmark-dev
    clang libclang-rt-14-dev
    xvfb xauth libgl1-mesa-dri libxtst-dev
    ardour qtractor
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
