#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. In CI (CI set) the
# warnings are errors and the whole suite runs a second time built with
# AddressSanitizer and UndefinedBehaviorSanitizer (KELVRA_SANITIZE_PASS=0
# skips that pass, =1 forces it).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

jobs=$(nproc)
werror=OFF
[ -n "${CI:-}" ] && werror=ON
sanitize=${KELVRA_SANITIZE_PASS:-$([ -n "${CI:-}" ] && echo 1 || echo 0)}

run_suite() {  # build-folder, extra cmake arguments...
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVRA_WERROR=$werror -DKELVRA_TESTS=ON \
    -DKELVRA_BENCH=ON -DKELVRA_STORYBOARD=ON -DKELVRA_SANITIZE=OFF "$@" >/dev/null
  cmake --build "$dir"
  (cd "$dir" && ctest --output-on-failure -j"$jobs" --timeout 900)
}

run_suite "${KELVRA_BUILD_DIR:-build}"

if [ "$sanitize" = 1 ]; then
  echo "== the suite again under AddressSanitizer and UndefinedBehaviorSanitizer =="
  # The demo keeps its directory and images for the life of the process on
  # purpose, and the GL driver keeps its own; leaks are not what this pass is for.
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:strict_string_checks=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  run_suite "${KELVRA_BUILD_DIR:-build}-sanitize" -DKELVRA_SANITIZE=ON -DKELVRA_BENCH=OFF -DKELVRA_STORYBOARD=OFF
fi
