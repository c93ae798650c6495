#!/bin/sh
# check-missing-tool.sh PROGRAM TEST TOOL
# Runs one cross-check of a test program with a PATH that holds no tool at all: under
# QV_REQUIRE_CROSSCHECKS=1 the test must fail and name TOOL; without the variable it must skip.
program=$1
test=$2
tool=$3
status=0

out=$(env -i PATH=/nonexistent QV_REQUIRE_CROSSCHECKS=1 "$program" --gtest_filter="$test" 2>&1)
code=$?
echo "$out"
if [ "$code" -eq 0 ]; then
  echo "FAIL: with QV_REQUIRE_CROSSCHECKS=1 and no $tool on PATH, $test passed"
  status=1
fi
case "$out" in
  *"needs $tool"*) ;;
  *) echo "FAIL: the failure does not name $tool"; status=1 ;;
esac

out=$(env -i PATH=/nonexistent "$program" --gtest_filter="$test" 2>&1)
code=$?
echo "$out"
case "$out" in
  *"[  SKIPPED ]"*) ;;
  *) echo "FAIL: without QV_REQUIRE_CROSSCHECKS, $test did not skip"; status=1 ;;
esac
if [ "$code" -ne 0 ]; then
  echo "FAIL: without QV_REQUIRE_CROSSCHECKS, $test failed"
  status=1
fi
exit $status
