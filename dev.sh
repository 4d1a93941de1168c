#!/usr/bin/env bash
# The two entry points of the README, and the project's other builds:
#   ./dev.sh test      set up, build everything and run the whole test suite
#   ./dev.sh run       set up, build everything and start the domestic postage calculator
#   ./dev.sh clang [release]  the same build and test suite with Clang (build-clang/); with
#                      release, a plain Release build with Clang (build-clang-release/), as
#                      a packager builds it with the distribution's hardening flags
#   ./dev.sh sanitize  the test suite under AddressSanitizer and UndefinedBehaviorSanitizer
#                      (GCC, Debug, build-sanitize/)
#   ./dev.sh tsan      the libraries' start at load and end at exit under ThreadSanitizer (GCC,
#                      Debug, build-tsan/): the hosts that load a library and end at once, and
#                      the engine's and the zone library's host tests, which unload and fork
#   ./dev.sh release   a plain Release build and the test suite (build-release/)
#   ./dev.sh fuzz [SECONDS]  every fuzz target under libFuzzer with AddressSanitizer and
#                      UndefinedBehaviorSanitizer (Clang, build-fuzz/), each from its seed
#                      corpus for a million inputs or SECONDS (default 120), whichever ends
#                      first; an input that runs over 5 s counts as a hang. Inputs it finds
#                      new collect in build-fuzz/corpus/<target>, failures in
#                      build-fuzz/findings/<target>
#   ./dev.sh bench [DISPLAY]
#                      the Release build (build-release/) and every benchmark of bench/ in
#                      turn, one recorded run: what they print, with the commit, the machine's
#                      cores, the display and the load average after each, goes to
#                      build-release/bench/results.txt (the README's Speed section quotes it).
#                      The window benchmarks use the X server of DISPLAY (":38"), or of the
#                      environment's DISPLAY; a bare number ("38") is the display an Xvfb of
#                      their own takes, and with neither Xvfb takes the first free one
# Every build here treats warnings as errors (QM_WERROR). QM_DEBUG_INFO=OFF ./dev.sh test builds
# without debug information, and QM_TEST_EXCLUDE (a ctest -E pattern) leaves tests out of any
# command's run; CI uses both (.ci/run, docs/BUILD.md).
set -euo pipefail
cd "$(dirname "$0")"

jobs=$(nproc 2>/dev/null || echo 2)

# configure_and_build DIR [CMAKE ARGS...]
# compiler_launcher DIR: the launcher arguments for a build directory. Asked after the set-up
# has installed ccache, and a directory keeps the launcher it was first configured with, so a
# fresh machine's second command does not configure again and rebuild everything.
compiler_launcher() {
  local cache=$1/CMakeCache.txt
  if [ -f "$cache" ]; then
    local kept
    kept=$(sed -n 's/^CMAKE_CXX_COMPILER_LAUNCHER:[A-Z]*=//p' "$cache")
    [ -n "$kept" ] && echo "-DCMAKE_C_COMPILER_LAUNCHER=$kept -DCMAKE_CXX_COMPILER_LAUNCHER=$kept"
    return 0
  fi
  if command -v ccache >/dev/null; then
    echo "-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
  fi
}

configure_and_build() {
  local dir=$1
  shift
  bash scripts/setup.sh
  local launcher
  read -r -a launcher <<<"$(compiler_launcher "$dir")"
  cmake -S . -B "$dir" -G Ninja -DQM_WERROR=ON "${launcher[@]}" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

# run_tests DIR: the whole test suite of a build; QM_TEST_EXCLUDE (a ctest -E pattern) leaves
# out the tests that another build of the same run has already run (.ci/run).
run_tests() {
  local exclude=()
  if [ -n "${QM_TEST_EXCLUDE:-}" ]; then
    exclude=(-E "$QM_TEST_EXCLUDE")
  fi
  (cd "$1" && ctest --output-on-failure -j "$jobs" --timeout 300 "${exclude[@]}")
}

case "${1:-}" in
  test)
    build_dir=${QM_BUILD_DIR:-build}
    configure_and_build "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DQM_DEBUG_INFO="${QM_DEBUG_INFO:-ON}"
    run_tests "$build_dir"
    ;;
  run)
    build_dir=${QM_BUILD_DIR:-build}
    configure_and_build "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    shift
    if [ -x "$build_dir/bin/TariffDesk" ]; then
      exec "$build_dir/bin/TariffDesk" "$@"
    fi
    echo "The build left no $build_dir/bin/TariffDesk (QM_BUILD options?): nothing to start." >&2
    exit 1
    ;;
  clang)
    case "${2:-}" in
      "") clang_dir=build-clang clang_type=RelWithDebInfo ;;
      release) clang_dir=build-clang-release clang_type=Release ;;
      *)
        echo "usage: $0 clang [release]" >&2
        exit 2
        ;;
    esac
    configure_and_build "$clang_dir" -DCMAKE_BUILD_TYPE="$clang_type" \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
    run_tests "$clang_dir"
    ;;
  sanitize)
    configure_and_build build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQM_SANITIZE=ON \
      -DQM_BUILD_BENCH=OFF
    # Programs run about five times slower here: the run's default time-out is five times
    # the plain run's, as the tests' own are (QM_TEST_SLOWDOWN in CMakeLists.txt).
    (
      export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
      export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$PWD/scripts/ubsan.supp}
      export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
      cd build-sanitize && ctest --output-on-failure -j "$jobs" --timeout 1500
    )
    ;;
  tsan)
    # Only what these tests run is built: the rest of the suite stands on Qt, which is not
    # built for ThreadSanitizer, and the sanitizer sees none of its locks.
    bash scripts/setup.sh
    read -r -a launcher <<<"$(compiler_launcher build-tsan)"
    cmake -S . -B build-tsan -G Ninja -DQM_WERROR=ON "${launcher[@]}" -DCMAKE_BUILD_TYPE=Debug \
      -DQM_SANITIZE_THREAD=ON -DQM_BUILD_BENCH=OFF >/dev/null
    cmake --build build-tsan -j "$jobs" --target library_exit_tests tariffcore_host_tests \
      sectorgrid_host_tests
    (
      export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
      cd build-tsan && ctest --output-on-failure -j "$jobs" --timeout 1500 \
        -R '^(LibraryExit|HostProgram)\.'
    )
    ;;
  release)
    configure_and_build build-release -DCMAKE_BUILD_TYPE=Release
    run_tests build-release
    ;;
  fuzz)
    seconds=${2:-120}
    bash scripts/setup.sh
    read -r -a launcher <<<"$(compiler_launcher build-fuzz)"
    cmake -S . -B build-fuzz -G Ninja -DQM_WERROR=ON "${launcher[@]}" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DQM_FUZZ=ON -DQM_SANITIZE=ON -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCH=OFF >/dev/null
    cmake --build build-fuzz -j "$jobs" --target fuzz_targets
    failed=0
    for program in build-fuzz/fuzz/fuzz_*; do
      name=${program##*/fuzz_}
      mkdir -p "build-fuzz/corpus/$name" "build-fuzz/findings/$name"
      echo "== $name: ${seconds} s"
      if ! ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} \
        UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$PWD/scripts/ubsan.supp} \
        "$program" -runs=1000000 -max_total_time="$seconds" -timeout=5 -print_final_stats=1 \
          -artifact_prefix="build-fuzz/findings/$name/" \
          "build-fuzz/corpus/$name" "fuzz/corpus/$name"; then
        failed=1
      fi
    done
    exit $failed
    ;;
  bench)
    display=${2:-${DISPLAY:-}}
    configure_and_build build-release -DCMAKE_BUILD_TYPE=Release
    results=build-release/bench/results.txt
    {
      echo "commit $(git rev-parse --short HEAD 2>/dev/null || echo unknown), $(date -u +%FT%TZ)," \
        "$(nproc) cores, display ${display:-an Xvfb of its own}," \
        "load average $(cut -d' ' -f1-3 /proc/loadavg) before the run"
      # Google Benchmark's programs give the mean and median of five repetitions, run in a
      # shuffled order so that a figure and its anchor meet the machine alike; the others
      # their own summaries.
      for program in build-release/bench/bench_*; do
        name=${program##*/}
        case $name in
          bench_host_child) continue ;;  # run by bench_host_start
          bench_host_start) args=(21) ;;
          bench_first_map) args=(7 "${display:--}") ;;
          *) args=(--benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
            --benchmark_report_aggregates_only=true --benchmark_color=false) ;;
        esac
        echo "== $name ${args[*]}"
        "$program" "${args[@]}" 2>&1 || echo "$name failed: $?"
        if [ "$name" = bench_markup_xml ]; then
          echo "== bench/markup_lxml.py"
          /usr/bin/python3 bench/markup_lxml.py 2>&1 || echo "markup_lxml.py failed: $?"
        fi
        echo "load average $(cut -d' ' -f1-3 /proc/loadavg)"
      done
    } | tee "$results"
    echo "Recorded in $results"
    ;;
  *)
    echo "usage: $0 test|run|clang [release]|sanitize|tsan|release|fuzz [SECONDS]|bench [DISPLAY]" >&2
    exit 2
    ;;
esac
