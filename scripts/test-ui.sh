#!/usr/bin/env bash
# Runs the page's unit tests (Vitest, in jsdom) and its type check.
set -euo pipefail
cd "$(dirname "$0")/../ui"
[ -d node_modules ] || npm ci --no-audit --no-fund
npx svelte-kit sync
npx svelte-check --tsconfig ./tsconfig.json --threshold error
npx vitest run
