#!/usr/bin/env bash
# Fails when an include points up the layers, or when core code or a core
# test includes Qt Widgets. The layers, top first (each may include only
# itself and those before it):
#   utilities, sql, database, models, services, views, app
# An include is read from src/ or tests/ ("views/grid/DataGridView.h"); a
# bare name ("QueryResult.h") is a file of the includer's own folder.
# Tests count as the layer they mirror; tests/support serves them all, and
# only tests/support/ui may include widgets.
set -euo pipefail
cd "$(dirname "$0")/.."

layers=(utilities sql database models services views app)
core_layers=" utilities sql database models services "

declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done

widget_headers=""
widgets_dir=$(qtpaths6 --query QT_INSTALL_HEADERS 2>/dev/null || true)/QtWidgets
[[ -d $widgets_dir ]] && widget_headers=" $(ls "$widgets_dir" | grep -v '\.h$' | tr '\n' ' ') "

failures=0
fail() {
  echo "$1" >&2
  failures=$((failures + 1))
}

while IFS= read -r file; do
  # The includer's layer: src/<layer>/… or tests/<layer>/…; tests/support/ui is UI.
  root=${file%%/*}
  rest=${file#*/}
  layer=${rest%%/*}
  [[ $file == tests/support/ui/* ]] && layer=views
  [[ $file == tests/support/* && $layer == support ]] && layer=support
  own=${rank[$layer]:--1}
  in_core=false
  [[ $core_layers == *" $layer "* || ($layer == support && $file != tests/support/ui/*) ]] && in_core=true

  while IFS=: read -r line text; do
    if [[ $text =~ ^#include\ \"([^\"]+)\" ]]; then
      target=${BASH_REMATCH[1]}
      [[ $target != */* ]] && continue
      target_layer=${target%%/*}
      if [[ $target_layer == support ]]; then
        [[ $root == src ]] && fail "$file:$line: source code includes test support \"$target\""
        [[ $in_core == true && $target == support/ui/* ]] && fail "$file:$line: core test includes widget test support \"$target\""
        continue
      fi
      wanted=${rank[$target_layer]:--1}
      (( wanted < 0 )) && continue
      if [[ $layer == support ]]; then
        [[ $core_layers != *" $target_layer "* ]] && fail "$file:$line: core test support includes \"$target\""
      elif (( wanted > own )); then
        fail "$file:$line: $layer includes \"$target\", which is further down the layers"
      fi
    elif [[ $in_core == true && $text =~ ^#include\ \<([^\>]+)\> ]]; then
      header=${BASH_REMATCH[1]}
      if [[ $header == QtWidgets/* || $header == QtWidgets || $widget_headers == *" $header "* ]]; then
        fail "$file:$line: core code includes the widget header <$header>"
      fi
    fi
  done < <(grep -n '^#include' "$file" || true)
done < <(git ls-files --cached --others --exclude-standard -- 'src/*' 'tests/*' | grep -E '\.(h|cpp)$')

if (( failures > 0 )); then
  echo "$failures include(s) point the wrong way." >&2
  exit 1
fi
echo "Includes point down the layers."
