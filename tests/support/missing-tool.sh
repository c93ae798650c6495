#!/bin/sh
# Stands in for a check whose tool is missing: skips (77) on a developer's machine, fails under
# QV_REQUIRE_CROSSCHECKS=1. $1 names what is missing.
if [ "${QV_REQUIRE_CROSSCHECKS:-0}" = "1" ]; then
  echo "this cross-check needs $1, which is missing; QV_REQUIRE_CROSSCHECKS=1 makes that a failure: run scripts/setup.sh"
  exit 1
fi
echo "skipped: this cross-check needs $1, which is missing (scripts/setup.sh installs it)"
exit 77
