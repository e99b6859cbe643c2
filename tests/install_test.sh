#!/usr/bin/env bash
# Installs a build into a scratch prefix and runs what was installed:
#     install_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
while read -r file; do
    [ -e "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done <"$(dirname "$0")/../packaging/installed-files"

listing=$(printf 'insert 2\ninsert 1\ninsert 3\nlist\n' | "$prefix/bin/avltree")
expected=$(printf '\t\t$\n\t1\n\t\t$\n2\n\t\t$\n\t3\n\t\t$')
[ "$listing" = "$expected" ] || { echo "the installed avltree listed: $listing"; exit 1; }
printf '%s\n' "$listing" | "$prefix/bin/avltree-dot" | grep -q '^digraph tree_1 {$'
# avltree-diff runs the avltree installed beside it.
printf 'insert 2\ninsert 1\n' | "$prefix/bin/avltree-diff" - -- "$prefix/bin/avltree" | grep -q ' agrees with avltree on every line '

# The pages render without a warning.
for page in avltree avltree-dot avltree-diff; do
    warnings=$(zcat "$prefix/share/man/man1/$page.1.gz" | groff -man -ww -z 2>&1)
    [ -z "$warnings" ] || { echo "$page.1: $warnings"; exit 1; }
    man -l "$prefix/share/man/man1/$page.1.gz" 2>&1 >/dev/null | grep . && exit 1
done
echo "installed and ran from $prefix"
