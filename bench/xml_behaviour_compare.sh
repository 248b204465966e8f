#!/bin/bash
# Compares what two builds of the XML reader make of the fuzz corpus, the
# sample documents and damaged copies of them (xml_behaviour_dump.cc): the
# failures, their lines and the trees written back must be equal.
#
#     bash bench/xml_behaviour_compare.sh BEFORE_TREE AFTER_TREE [MUTATIONS]
#
# Each tree is a checkout with a Release build in build-release (the
# foundation and platform libraries are enough).
set -euo pipefail
before=$1 after=$2 mutations=${3:-40}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mapfile -t inputs < <(cd "$here/.." && { find tests/fuzz/corpus -type f; find data -name '*.xml'; } | sort)

for side in before after; do
  tree=${!side}
  g++ -std=c++20 -O2 -I"$tree/src" "$here/xml_behaviour_dump.cc" \
      "$tree/build-release/src/foundation/libambrel_foundation.a" \
      "$tree/build-release/src/platform/libambrel_platform.a" -o "$work/dump-$side"
  mkdir -p "$work/scratch-$side"
  (cd "$here/.." && "$work/dump-$side" "$work/scratch-$side" "$mutations" "${inputs[@]}") > "$work/$side.txt"
done

cases=$(wc -l < "$work/after.txt")
failures=$(grep -vc 'failure=0 ' "$work/after.txt" || true)
if diff -q "$work/before.txt" "$work/after.txt" > /dev/null; then
  echo "equal: $cases cases from ${#inputs[@]} files, $failures of them failures"
else
  diff "$work/before.txt" "$work/after.txt" | head -20
  echo "DIFFERENT"
  exit 1
fi
