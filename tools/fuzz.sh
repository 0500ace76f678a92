#!/usr/bin/env bash
# tools/fuzz.sh [SECONDS]: builds the fuzz targets (build-fuzz/: clang 19, libFuzzer,
# AddressSanitizer and UBSan) and runs each for SECONDS (default 60) from the crafted corpus: the
# kept files in fuzz/corpus/replay, the crafted replays made now from a fresh recording, and what
# earlier runs here found. Fails when a target finds a crash, a hang or a leak; the input that
# did it is left in build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
sh tools/install-deps.sh clang-19 libclang-rt-19-dev
cmake -S . -B build-fuzz -DTS_FUZZ=ON -DTS_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_replay_decode fuzz_replay_verify fuzz_replay_ticket make_replay_corpus \
  fuzz_request_body
mkdir -p build-fuzz/artifacts
failed=0
for target in decode verify ticket; do
  corpus="build-fuzz/corpus/$target"
  mkdir -p "$corpus"
  cp fuzz/corpus/replay/*.tsreplay "$corpus"/
  build-fuzz/fuzz/make_replay_corpus "$corpus" >/dev/null
  echo "== fuzz_replay_$target for ${seconds} s"
  # -timeout: one input that runs this long is a hang (a whole match verifies in well under a second).
  if ! build-fuzz/fuzz/fuzz_replay_$target -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$target-" "$corpus" >"build-fuzz/$target.log" 2>&1; then
    tail -n 60 "build-fuzz/$target.log"
    echo "fuzz_replay_$target found a crash, a hang or a leak: the input is in build-fuzz/artifacts/"
    failed=1
  else
    grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb" "build-fuzz/$target.log" || true
  fi
done
# The server's request bodies, from the kept bodies in fuzz/corpus/request (the first byte picks the
# endpoint).
corpus="build-fuzz/corpus/request"
mkdir -p "$corpus"
cp fuzz/corpus/request/*.bin "$corpus"/
echo "== fuzz_request_body for ${seconds} s"
if ! build-fuzz/fuzz/fuzz_request_body -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len=100000 \
    -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/request-" "$corpus" >"build-fuzz/request.log" 2>&1; then
  tail -n 60 "build-fuzz/request.log"
  echo "fuzz_request_body found a crash, a hang or a leak: the input is in build-fuzz/artifacts/"
  failed=1
else
  grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb" "build-fuzz/request.log" || true
fi
exit "$failed"
