#!/usr/bin/env bash
# Makes (create) or removes (remove) the two local accounts the rights tests log on as:
#   $2  an administrator, member of "sudo"      password "$4"
#   $3  a plain user                            password "$5"
# Root only; without root it says so and does nothing (the tests then skip). Only accounts that
# carry this script's mark in their comment field are ever removed, so no other user is touched.
set -u
action=$1 admin=$2 plain=$3
mark="zandrex-remote test account"

if [ "$(id -u)" -ne 0 ]; then
  echo "test-users: not root, no test accounts made; the tests that need them skip"
  exit 0
fi

ours() { [ "$(getent passwd "$1" | cut -d: -f5)" = "$mark" ]; }

remove() {
  for user in "$admin" "$plain"; do
    if ours "$user"; then
      userdel "$user" >/dev/null 2>&1 || echo "test-users: could not remove $user"
    fi
  done
}

case "$action" in
  create)
    remove  # left over from an interrupted run
    for user in "$admin" "$plain"; do
      if getent passwd "$user" >/dev/null; then
        echo "test-users: an account named $user exists and is not ours; not touching it"
        exit 1
      fi
    done
    getent group sudo >/dev/null || groupadd --system sudo
    useradd --no-create-home --home-dir /nonexistent --shell /bin/sh --comment "$mark" --groups sudo "$admin" &&
      useradd --no-create-home --home-dir /nonexistent --shell /bin/sh --comment "$mark" "$plain" &&
      printf '%s:%s\n%s:%s\n' "$admin" "$4" "$plain" "$5" | chpasswd || { remove; exit 1; }
    ;;
  remove)
    remove
    ;;
esac
exit 0
