#!/usr/bin/env bash
# Runs the linters on the files of the tree (committed or new, not ignored):
# clang-format on the C++, shellcheck on the shell scripts, flake8 on the
# Python, eslint on the JavaScript. Their settings are the tree's own
# (.clang-format, .shellcheckrc, .flake8, .eslintrc.json). Installs nothing:
# scripts/setup-deps.sh does. Fails when one of them finds something.
set -uo pipefail
cd "$(dirname "$0")/.." || exit

tree=$(mktemp)
trap 'rm -f "$tree"' EXIT
git ls-files -z --cached --others --exclude-standard >"$tree" ||
  { echo "lint.sh: git does not list the tree's files" >&2; exit 1; }

cpp=() shell=() python=() js=()
while IFS= read -r -d '' file; do
  [ -f "$file" ] || continue # deleted, not yet committed
  case $file in
    *.cpp | *.h) cpp+=("$file") ;;
    *.sh) shell+=("$file") ;;
    *.py) python+=("$file") ;;
    *.js | *.mjs) js+=("$file") ;;
    *)
      # A script without an extension says its shell in its first line.
      [[ ${file##*/} == *.* ]] && continue
      first=
      IFS= read -r first 2>/dev/null <"$file"
      [[ $first =~ ^'#!'(/usr)?/bin/(env\ +)?(ba)?sh([[:space:]]|$) ]] && shell+=("$file")
      ;;
  esac
done <"$tree"

status=0
lint() {  # NAME COUNT COMMAND...
  local name=$1 count=$2
  shift 2
  echo "-- $name: $count files"
  if ! command -v "$name" >/dev/null; then
    echo "lint.sh: no $name (its Debian package, $name, comes with scripts/setup-deps.sh)" >&2
    status=1
  elif [ "$count" -gt 0 ]; then
    "$@" || status=1
  fi
}

lint clang-format ${#cpp[@]} clang-format --dry-run -Werror "${cpp[@]}"
lint shellcheck ${#shell[@]} shellcheck -x "${shell[@]}"
lint flake8 ${#python[@]} flake8 "${python[@]}"
# Debian's eslint finds its modules where Debian's Node.js looks by itself; a
# Node.js from elsewhere is told.
lint eslint ${#js[@]} \
  env NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}" eslint --max-warnings 0 "${js[@]}"
exit $status
