#!/bin/sh
# check-missing-tool.sh PROGRAM TEST TOOL
# Runs one cross-check of a test program with a PATH that holds no tool at all: the test must
# fail and name TOOL.
program=$1
test=$2
tool=$3
status=0

out=$(env -i PATH=/nonexistent "$program" --gtest_filter="$test" 2>&1)
code=$?
echo "$out"
if [ "$code" -eq 0 ]; then
  echo "FAIL: with no $tool on PATH, $test passed"
  status=1
fi
case "$out" in
  *"needs $tool"*) ;;
  *) echo "FAIL: the failure does not name $tool"; status=1 ;;
esac
exit $status
