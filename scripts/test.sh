#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; then builds everything again
# with AddressSanitizer and UndefinedBehaviorSanitizer into build-sanitize/ and runs every test
# there too.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"

# What the sanitizers find (a bad memory access, undefined behaviour, memory still allocated and
# unreachable at exit) fails the test in which it happens. The options hold for the build as
# well, since it runs each test program to list its tests.
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPUZZLE_SANITIZE=ON
cmake --build build-sanitize
# The fuzz target is built by clang with the same sanitizers in both builds: it ran above.
ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)" -E '^SavedGameFuzz$'
