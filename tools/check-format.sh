#!/usr/bin/env bash
# Checks that the C++ files changed since a base commit are laid out as .clang-format says; prints
# each file that is not, with the start of the diff that would fix it, and exits 1 if there is any.
#
# Usage: tools/check-format.sh [BASE]
#
# BASE defaults to the merge-base with origin/main, else the previous commit. Changes count up to
# the working tree (uncommitted and untracked files too). When nothing changed since the default
# base (a clean clone of main), the files of the last commit are checked. Needs no build. The
# layout is that of clang-format 14 (Debian's clang-format package); CLANG_FORMAT picks the binary.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "-h" ] || [ "${1:-}" = "--help" ]; then
  sed -n 's/^# \(Usage: .*\)/\1/p' "$0"
  exit 0
fi
if [ $# -gt 1 ]; then
  echo "check-format: give at most one base commit, not $#." >&2
  exit 2
fi

clang_format=${CLANG_FORMAT:-clang-format}
if ! command -v "$clang_format" >/dev/null 2>&1; then
  echo "check-format: $clang_format is not installed (sh tools/install-deps.sh clang-format installs it)." >&2
  exit 2
fi
# Another major version wraps some lines differently, which would show up as false complaints.
version=$("$clang_format" --version | sed -n 's/.*version \([0-9][0-9]*\)\..*/\1/p')
if [ "$version" != "14" ]; then
  echo "check-format: warning: $clang_format is version ${version:-unknown}; the layout is that of version 14." >&2
fi

# git's empty tree stands in for the parent of a root commit (or one a shallow clone lacks).
empty_tree=$(git hash-object -t tree /dev/null)
previous_commit() { git rev-parse -q --verify 'HEAD~1^{commit}' 2>/dev/null || echo "$empty_tree"; }

explicit=0
if [ $# -eq 1 ]; then
  explicit=1
  if ! base=$(git rev-parse -q --verify "$1^{commit}" 2>/dev/null); then
    echo "check-format: '$1' is not a commit in this repository." >&2
    exit 2
  fi
elif ! { git rev-parse -q --verify 'origin/main^{commit}' >/dev/null 2>&1 &&
  base=$(git merge-base origin/main HEAD 2>/dev/null); }; then
  base=$(previous_commit)
fi

# C++ sources only, never anything in a build folder. Reads NUL-separated paths, prints one a line.
cpp_only() { tr '\0' '\n' | grep -E '\.(h|hh|hpp|hxx|cc|cpp|cxx|inl)$' | grep -Ev '^build[^/]*/' | sort -u || true; }

files=$({
  git diff -z --name-only --diff-filter=d --no-renames "$base" --
  git ls-files -z --others --exclude-standard
} | cpp_only)
what="changed since ${base:0:12}"
if [ -z "$files" ] && [ "$explicit" -eq 0 ]; then
  files=$(git diff -z --name-only --diff-filter=d --no-renames "$(previous_commit)" HEAD -- | cpp_only)
  what="in the last commit"
fi
if [ -z "$files" ]; then
  echo "check-format: no C++ files $what."
  exit 0
fi
count=$(wc -l <<<"$files")

# One dry run over all the files (a few at a time in parallel); each unformatted place is reported
# as "FILE:LINE:COLUMN: error: code should be clang-formatted [-Wclang-format-violations]".
status=0
report=$(tr '\n' '\0' <<<"$files" |
  xargs -0 -n 32 -P 4 "$clang_format" --style=file --dry-run --Werror 2>&1 >/dev/null) || status=$?
bad=$(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<<"$report" | sort -u)
if [ "$status" -ne 0 ] && [ -z "$bad" ]; then
  # clang-format failed for another reason (an unreadable .clang-format, a missing file...).
  echo "$report" >&2
  echo "check-format: $clang_format failed without naming an unformatted file." >&2
  exit 2
fi
if [ -z "$bad" ]; then
  echo "check-format: all $count C++ files $what are formatted."
  exit 0
fi

while IFS= read -r file; do
  echo "$file: not formatted; clang-format would change it like this:"
  "$clang_format" --style=file "$file" | diff -u --label "$file" --label "$file (formatted)" "$file" - |
    sed -n '3,22p' || true
  echo
done <<<"$bad"
echo "check-format: $(wc -l <<<"$bad") of $count C++ files $what are not formatted;" \
  "fix them with: clang-format -i FILE..."
exit 1
