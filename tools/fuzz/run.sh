#!/bin/sh
# Runs one fuzzer for a while: tools/fuzz/run.sh TARGET [SECONDS] [libFuzzer options...]
# The corpus grows in build-fuzz/corpus/TARGET, from the seeds in tools/fuzz/seeds/TARGET and those the fuzzer makes.
# An input that fails is left in build-fuzz/findings/TARGET.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${TARVO_FUZZ_BUILD:-$here/../../build-fuzz}
target=$1
seconds=${2:-300}
shift $(($# < 2 ? $# : 2))
corpus=$build/corpus/$target
findings=$build/findings/$target
mkdir -p "$corpus" "$findings"
if [ -d "$here/seeds/$target" ]; then
    cp -n "$here/seeds/$target"/* "$corpus"/ 2>/dev/null || true
fi
# The words of SQL help the fuzzers that read it.
case $target in
sql | serverinfo) set -- -dict="$here/sql.dict" "$@" ;;
esac
export TARVO_FUZZ_SEEDS="$corpus"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-allocator_may_return_null=0:detect_leaks=0}
exec "$build/bin/fuzz-$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=512 \
    -max_len=16384 -artifact_prefix="$findings/" "$@" "$corpus"
