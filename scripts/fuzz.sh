#!/usr/bin/env bash
# The fuzz targets (fuzz/): built with clang 16, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in a build folder of their own (build-fuzz/, QV_FUZZ_BUILD_DIR).
#
#   scripts/fuzz.sh TARGET SECONDS   one campaign (fuzz_userdata, fuzz_checkpoint, ...)
#   scripts/fuzz.sh all SECONDS      every target in turn
#   scripts/fuzz.sh merge TARGET|all  adds to fuzz/corpus/TARGET the campaign inputs that reach new
#                                     coverage (libFuzzer's -merge=1), to be committed
#   scripts/fuzz.sh check            every target over its committed corpus once, no new inputs (CI)
#   scripts/fuzz.sh list             the targets
#
# A campaign reads the committed seeds (fuzz/corpus/TARGET) and keeps what it finds in
# build-fuzz/corpus/TARGET; crashes, hangs (over 1 s per input, fuzz_router 5 s) and out-of-memory (over 2 GiB) land
# in build-fuzz/findings/TARGET. A finding is fixed in the product, then its input is added to
# fuzz/corpus/TARGET and to a regression test. After a campaign, `merge` keeps what it reached in
# the committed corpus, so CI's replay covers it; the named seeds stay as they are. QV_FUZZ_JOBS
# sets the build's jobs (2).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${QV_FUZZ_BUILD_DIR:-build-fuzz}"
JOBS="${QV_FUZZ_JOBS:-2}"

usage() {
  sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
}

targets() { sed -n 's/^qv_add_fuzzer(\([a-z_]*\).*/\1/p' fuzz/CMakeLists.txt; }

dict_of() {
  case "$1" in
    fuzz_userdata | fuzz_checkpoint | fuzz_project_pins | fuzz_compliance_anchor | fuzz_uat_anchor | fuzz_regulation_row)
      echo fuzz/dict/cbor.dict ;;
    fuzz_http_header_lines) echo fuzz/dict/http-header.dict ;;
    fuzz_settings | fuzz_geojson_context | fuzz_page_call | fuzz_web_replies | fuzz_job_list) echo fuzz/dict/json.dict ;;
    fuzz_router) echo fuzz/dict/routes.dict ;;
    fuzz_websocket) echo fuzz/dict/websocket.dict ;;
    fuzz_gpkg_blob | fuzz_gpkg_import) echo fuzz/dict/wkb.dict ;;
    fuzz_dxf_import) echo fuzz/dict/dxf.dict ;;
    *) echo "" ;;
  esac
}

# The hang limit: 1 s per input, but fuzz_router runs up to eight routes per input (validations
# and exports among them) and every 64th input opens a fresh project's stores: 5 s there.
timeout_of() {
  case "$1" in
    fuzz_router) echo 5 ;;
    *) echo 1 ;;
  esac
}

# Builds the targets named (default: all of them).
build() {
  if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    CC=clang-16 CXX=clang++-16 cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DQV_FUZZ=ON >/dev/null
  fi
  cmake --build "$BUILD_DIR" -j "$JOBS" --target "${@:-qv_fuzz_all}"
}

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# The files targets make (stores, packs, exports) on a memory file system where there is one:
# SQLite's syncs there cost nothing.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

campaign() {
  local target="$1" seconds="$2"
  local work="$BUILD_DIR/corpus/$target" findings="$BUILD_DIR/findings/$target" dict
  mkdir -p "$work" "$findings"
  dict="$(dict_of "$target")"
  echo "fuzz: $target for ${seconds}s"
  "$BUILD_DIR/fuzz/$target" "$work" "fuzz/corpus/$target" -max_total_time="$seconds" -timeout="$(timeout_of "$target")" \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" ${dict:+-dict=$dict} \
    2>"$BUILD_DIR/fuzz-$target.log" || { tail -60 "$BUILD_DIR/fuzz-$target.log"; return 1; }
  grep -E '^#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|stat::peak_rss_mb' "$BUILD_DIR/fuzz-$target.log" || true
}

merge() {
  local target="$1"
  [ -d "$BUILD_DIR/corpus/$target" ] || { echo "fuzz: $target has no campaign corpus in $BUILD_DIR/corpus"; return 1; }
  local before
  before="$(ls "fuzz/corpus/$target" | wc -l)"
  "$BUILD_DIR/fuzz/$target" -merge=1 -timeout="$(timeout_of "$target")" -rss_limit_mb=2048 \
    "fuzz/corpus/$target" "$BUILD_DIR/corpus/$target" >"$BUILD_DIR/merge-$target.log" 2>&1 ||
    { tail -30 "$BUILD_DIR/merge-$target.log"; echo "fuzz: merging $target FAILED"; return 1; }
  echo "fuzz: $target: $before inputs before, $(ls "fuzz/corpus/$target" | wc -l) after"
}

check() {
  local target="$1" dict
  "$BUILD_DIR/fuzz/$target" -runs=0 -timeout=5 -rss_limit_mb=2048 "fuzz/corpus/$target" \
    >"$BUILD_DIR/check-$target.log" 2>&1 || { tail -60 "$BUILD_DIR/check-$target.log"; echo "fuzz: $target FAILED"; return 1; }
  echo "fuzz: $target: $(ls "fuzz/corpus/$target" | wc -l) inputs, $(grep -oE 'cov: [0-9]+' "$BUILD_DIR/check-$target.log" | tail -1)"
}

[ $# -ge 1 ] || usage
case "$1" in
  list) targets ;;
  check)
    build
    failed=0
    for t in $(targets); do check "$t" || failed=1; done
    exit $failed
    ;;
  all)
    [ $# -eq 2 ] || usage
    build
    for t in $(targets); do campaign "$t" "$2"; done
    ;;
  merge)
    [ $# -eq 2 ] || usage
    if [ "$2" = all ]; then
      build
      failed=0
      for t in $(targets); do merge "$t" || failed=1; done
      exit $failed
    fi
    targets | grep -qx "$2" || { echo "fuzz: no target $2 (scripts/fuzz.sh list)"; exit 2; }
    build "$2"
    merge "$2"
    ;;
  -h | --help) usage ;;
  *)
    [ $# -eq 2 ] || usage
    targets | grep -qx "$1" || { echo "fuzz: no target $1 (scripts/fuzz.sh list)"; exit 2; }
    build "$1"
    campaign "$1" "$2"
    ;;
esac
