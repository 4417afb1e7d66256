#!/usr/bin/env bash
# The demo's stand-in for the shop's updater "Update": the client starts it with four arguments
# (two from the version file, the running version, the version file's address or "null"). It
# only writes them down, in Update.log beside it.
printf '%s  Update' "$(date '+%F %T')" >>"$(dirname "$0")/Update.log"
printf ' [%s]' "$@" >>"$(dirname "$0")/Update.log"
printf '\n' >>"$(dirname "$0")/Update.log"
