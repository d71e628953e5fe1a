#!/usr/bin/env bash
# Installs the build dependencies, builds and runs the whole test suite:
# the Release build with every test, then the AddressSanitizer and
# ThreadSanitizer builds, then the fuzzers for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh

jobs="$(nproc)"
fuzz_seconds="${HALCYRA_FUZZ_SECONDS:-60}"

stage() { printf '\n=== %s ===\n' "$*"; }

# Every plug-in the tests create runs its news check; in a test build it
# asks a closed port on this machine, so no test sends anything off it.
test_news=(-DHALCYRA_NEWS_URL=http://127.0.0.1:9/notifications/)

stage "Release build and the full suite"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "${test_news[@]}"
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs" --timeout 900 -LE daw)
# The Ardour tests drive a real DAW headless, one at a time.
(cd build && ctest --output-on-failure --timeout 900 -L daw)

stage "AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALCYRA_ASAN=ON -DHALCYRA_BUILD_BENCH=OFF "${test_news[@]}"
cmake --build build-asan -j"$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j"$jobs" --timeout 900 -LE daw)

stage "ThreadSanitizer"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALCYRA_TSAN=ON -DHALCYRA_BUILD_BENCH=OFF "${test_news[@]}"
cmake --build build-tsan -j"$jobs" --target engine_tests core_tests kit_tests notifications_tests clap_tests
export TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/tsan.supp"
build-tsan/tests/engine_tests --gtest_brief=1
build-tsan/tests/core_tests --gtest_brief=1
# The image store's worker and its hand-over to the message thread.
build-tsan/tests/kit_tests --gtest_brief=1 --gtest_filter='SharedStore.*'
# The news worker's thread, and the plug-in driven from a host's main,
# audio and other threads. Each test runs in its own process, side by side.
(cd build-tsan && ctest --output-on-failure -j"$jobs" --timeout 900 -L '^(notifications|clap)$')
unset TSAN_OPTIONS

stage "Fuzzing for ${fuzz_seconds} s each"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DHALCYRA_ASAN=ON -DHALCYRA_BUILD_FUZZ=ON -DHALCYRA_BUILD_TESTS=OFF -DHALCYRA_BUILD_BENCH=OFF "${test_news[@]}"
cmake --build build-fuzz -j"$jobs" --target fuzz_state fuzz_preset
for target in state preset; do
    corpus="$(mktemp -d)"
    cp fuzz/corpus/"$target"/* "$corpus"/
    ASAN_OPTIONS=detect_leaks=0 build-fuzz/fuzz/fuzz_"$target" -max_total_time="$fuzz_seconds" \
        -artifact_prefix=build-fuzz/ -print_final_stats=1 "$corpus"
    rm -rf "$corpus"
done

stage "All stages passed"
