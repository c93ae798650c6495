#!/bin/sh
# Stands in for a check whose tool is missing: a set-up fault, so it fails. $1 names what is missing.
echo "this cross-check needs $1, which is missing: run scripts/setup.sh"
exit 1
