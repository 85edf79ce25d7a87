#!/usr/bin/env bash
# Fails when a C++ source of the project is not formatted as .clang-format says; prints what
# clang-format would change. `bash scripts/format-check.sh --fix` formats them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${files[@]}"
    exit 0
fi
if ! clang-format --dry-run -Werror "${files[@]}"; then
    echo "Sources not formatted; run: bash scripts/format-check.sh --fix" >&2
    exit 1
fi
echo "Format check: ${#files[@]} sources formatted."
