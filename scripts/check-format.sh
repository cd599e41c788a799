#!/usr/bin/env bash
# Fails when a C++ file of the tree is not laid out as .clang-format says,
# naming each such file. With --fix, lays them out instead.
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=$(command -v clang-format-14 || command -v clang-format || true)
if [[ -z $formatter ]]; then
  echo "clang-format is not installed (apt-get install clang-format-14)." >&2
  exit 1
fi

mapfile -t files < <(git ls-files --cached --others --exclude-standard -- \
  'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h')

if [[ ${1:-} == --fix ]]; then
  "$formatter" --style=file -i "${files[@]}"
  exit 0
fi

unformatted=0
for file in "${files[@]}"; do
  if ! "$formatter" --style=file --dry-run -Werror "$file" >/dev/null 2>&1; then
    echo "$file is not formatted (scripts/check-format.sh --fix)" >&2
    unformatted=$((unformatted + 1))
  fi
done
if (( unformatted > 0 )); then
  echo "$unformatted file(s) are not formatted." >&2
  exit 1
fi
echo "Every file is formatted."
