#!/usr/bin/env bash
# Writes the dictionaries of registered names (component and asset types, fields, operations) from the
# sources, so the fuzzers can spell what the files name. Run after types are added; the output is kept.
set -euo pipefail
cd "$(dirname "$0")/../.."
q() { sed -e 's/\\/\\\\/g' -e 's/"/\\"/g' -e 's/.*/"&"/'; }
{
  echo "# Registered type names and their field, event and operation names (fuzz/dict/make_dicts.sh)."
  grep -rhoE 'ENGINE_TYPE\([^,]+, *"[^"]+"' engine game | sed -E 's/.*"([^"]+)"$/\1/' | sort -u | sed 's/.*/"&"/' | q
  grep -rhoE '\.(Field|Event|Operation)\("[^"]+"' engine game | sed -E 's/.*\("([^"]+)"/\1/' | sort -u | sed 's/.*/"&"/' | q
} > fuzz/dict/registry.dict
