#!/usr/bin/env bash
# The two entry points of the README:
#   ./dev.sh test   set up, build everything and run the whole test suite
#   ./dev.sh run    set up, build everything and start the domestic postage calculator
set -euo pipefail
cd "$(dirname "$0")"

build_dir=${QM_BUILD_DIR:-build}
jobs=$(nproc 2>/dev/null || echo 2)

setup_and_build() {
  bash scripts/setup.sh
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build_dir" -j "$jobs"
}

case "${1:-}" in
  test)
    setup_and_build
    cd "$build_dir"
    ctest --output-on-failure -j "$jobs" --timeout 300
    ;;
  run)
    setup_and_build
    shift
    if [ -x "$build_dir/bin/TariffDesk" ]; then
      exec "$build_dir/bin/TariffDesk" "$@"
    fi
    echo "Built everything in $build_dir/bin. The domestic postage calculator (TariffDesk) is not built yet;"
    echo "once it is, this command starts $build_dir/bin/TariffDesk on the bundled rate data."
    ;;
  *)
    echo "usage: $0 test|run" >&2
    exit 2
    ;;
esac
