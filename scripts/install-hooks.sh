#!/usr/bin/env bash
# Installs the project's git hooks (the format check before each commit) into this clone.
set -euo pipefail
cd "$(dirname "$0")/.."
hooks=$(git rev-parse --git-path hooks)
mkdir -p "$hooks"
install -m 755 scripts/hooks/pre-commit "$hooks/pre-commit"
echo "Installed: $hooks/pre-commit"
