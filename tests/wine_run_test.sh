#!/usr/bin/env bash
# wine-run against a stand-in for Wine that fails its first starts the way
# Wine does: status 1, and Wine's line about the shared user data.
#     wine_run_test.sh WINE_RUN
set -euo pipefail
wine_run=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The stand-in: the first $FAILED_STARTS calls fail to start. A start that
# succeeds copies its input to standard output and ends with status $STATUS;
# the first one also writes $NOTE on standard error.
cat >"$work/wine" <<'END'
#!/usr/bin/env bash
calls=$(($(cat "$CALLS") + 1))
echo $calls >"$CALLS"
if [ $calls -le "$FAILED_STARTS" ]; then
    echo "0024:err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018" >&2
    exit 1
fi
cat
[ $calls -gt $((FAILED_STARTS + 1)) ] || [ -z "$NOTE" ] || echo "$NOTE" >&2
exit "$STATUS"
END
chmod +x "$work/wine"
export AVLTREE_WINE=$work/wine CALLS=$work/calls
wine_line="0024:err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018"

failures=0
# check NAME FAILED_STARTS STATUS NOTE WANT_STATUS WANT_STARTS WANT_NOTED:
# wine-run must end with status WANT_STATUS after WANT_STARTS starts, of
# which WANT_NOTED are noted as running the program again, and with the
# input on standard output if a start succeeded.
check() {
    local status=0 out noted want_out=""
    echo 0 >"$CALLS"
    out=$(printf 'insert 1\n' | FAILED_STARTS=$2 STATUS=$3 NOTE=$4 "$wine_run" "$work/prefix" program.exe 2>"$work/err") ||
        status=$?
    noted=$(grep -c '^wine-run: Wine failed to start a process (.*failed to map the shared user data.*); running program.exe again$' \
        "$work/err" || true)
    [ "$6" -le "$2" ] || want_out="insert 1"
    if [ "$status" != "$5" ] || [ "$(cat "$CALLS")" != "$6" ] || [ "$noted" != "$7" ] || [ "$out" != "$want_out" ]; then
        echo "$1: status $status, $(cat "$CALLS") starts, $noted noted, output '$out'; standard error:"
        cat "$work/err"
        failures=$((failures + 1))
    fi
}

check "a start that succeeds" 0 0 "" 0 1 0
check "two failed starts, then status 0" 2 0 "" 0 3 2
check "two failed starts, then the program's status 1" 2 1 "avltree: write error: Broken pipe" 1 3 2
check "the program's own status 1" 0 1 "avltree: write error: Broken pipe" 1 1 0
check "the program's own status 3" 0 3 "Assertion failed" 3 1 0
# The test support started one of its programs again, and the run passed.
check "Wine's line in a run that passed" 0 0 "$wine_line" 0 1 0
# A process that nothing started again failed, and the run with it.
check "Wine's line in a run that failed" 0 3 "$wine_line" 3 2 1
check "five failed starts are the end" 9 0 "" 1 5 4

# Wine's diagnostics are off but for that line.
cat >"$work/wine" <<'END'
#!/bin/sh
echo "$WINEDEBUG"
END
debug=$("$wine_run" "$work/prefix" program.exe)
[ "$debug" = "-all,err+virtual" ] || { echo "WINEDEBUG is $debug"; failures=$((failures + 1)); }

[ $failures -eq 0 ] || exit 1
echo "wine-run starts a program again when, and only when, Wine failed to start a process of a failed run"
