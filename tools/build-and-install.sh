#!/usr/bin/env bash
# Installs the build dependencies, builds every deliverable, installs them
# into the user's plug-in folders and renders a demo file through the VST3.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh

# A test run may have pointed the news check at this machine; ship the real address.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -UHALCYRA_NEWS_URL
cmake --build build -j"$(nproc)"

artefacts="build/plugin/Halcyra_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.vst" "$HOME/.clap"
rm -rf "$HOME/.vst3/Halcyra.vst3"
cp -r "$artefacts/VST3/Halcyra.vst3" "$HOME/.vst3/"
cp "$artefacts/VST/libHalcyra.so" "$HOME/.vst/Halcyra.so"
if [ -f "$artefacts/CLAP/Halcyra.clap" ]; then
    cp "$artefacts/CLAP/Halcyra.clap" "$HOME/.clap/"
fi

if [ -x build/tools/halcyra-render ]; then
    build/tools/halcyra-render --plugin "$HOME/.vst3/Halcyra.vst3" --output build/halcyra-demo.wav
    echo "Demo rendered to build/halcyra-demo.wav"
fi

echo "Installed: $HOME/.vst3/Halcyra.vst3, $HOME/.vst/Halcyra.so$( [ -f "$HOME/.clap/Halcyra.clap" ] && echo ", $HOME/.clap/Halcyra.clap")"
