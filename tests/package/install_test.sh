#!/usr/bin/env bash
# Installs the Debian packages into a throw-away copy of this machine and checks what an operator relies
# on: the unit file verifies, the server started as the unit starts it answers /api/health, an account
# outlives an upgrade from the previous build together with the settings, removal keeps the data and
# purging leaves nothing behind. lintian must report no errors.
#
# The copy: this machine's root file system under an overlay whose upper layer takes every change, in a
# private mount namespace, entered with chroot. systemd does not run there (nor, usually, here), so the
# server starts the way the unit starts it: as its user, with its settings file, working folder,
# environment lines and command line, read from the installed unit.
#
# Usage: install_test.sh PACKAGE_DIR (holding tavrel-server_*.deb and, if built, tavrel-desktop_*.deb)
# Needs root (mounts and package installs).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
packages=$(realpath "$1")

if [ -z "${TAVREL_PACKAGE_TEST_INSIDE:-}" ]; then
  [ "$(id -u)" = 0 ] || { echo "FAIL: the package test needs root" >&2; exit 1; }
  server_deb=$(ls "$packages"/tavrel-server_*.deb 2>/dev/null | tail -n 1)
  desktop_deb=$(ls "$packages"/tavrel-desktop_*.deb 2>/dev/null | tail -n 1 || true)
  [ -n "$server_deb" ] || { echo "FAIL: no tavrel-server package in $packages" >&2; exit 1; }

  if command -v lintian >/dev/null; then
    echo "--- lintian"
    lintian --fail-on error --suppress-tags-from-file /dev/null "$server_deb" ${desktop_deb:+"$desktop_deb"}
  else
    echo "FAIL: lintian is not installed (scripts/install-deps.sh --test)" >&2
    exit 1
  fi

  work=$(mktemp -d /var/tmp/tavrel-package-test.XXXXXX)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/upper" "$work/work" "$work/root" "$work/debs"
  cp "$server_deb" "$work/debs/tavrel-server.deb"
  [ -n "$desktop_deb" ] && cp "$desktop_deb" "$work/debs/tavrel-desktop.deb"
  # The previous build: the same package with a lower version, so the second install is an upgrade.
  dpkg-deb -R "$server_deb" "$work/previous"
  sed -i 's/^Version: \(.*\)$/Version: \1~previous/' "$work/previous/DEBIAN/control"
  dpkg-deb --root-owner-group -Zgzip -z1 -b "$work/previous" "$work/debs/tavrel-server-previous.deb" >/dev/null
  rm -rf "$work/previous"
  cp "$0" "$work/debs/install_test.sh"

  # Everything below runs in a private mount namespace: its mounts vanish with it.
  status=0
  TAVREL_PACKAGE_TEST_INSIDE=1 unshare --mount --propagation private --pid --fork --mount-proc \
    bash -c '
      set -euo pipefail
      work=$1
      mount -t overlay overlay -o "lowerdir=/,upperdir=$work/upper,workdir=$work/work" "$work/root"
      mount -t proc proc "$work/root/proc"
      mount --rbind /dev "$work/root/dev"
      mount -t tmpfs tmpfs "$work/root/run"
      mkdir -p "$work/root/tmp/tavrel-debs"
      mount --bind "$work/debs" "$work/root/tmp/tavrel-debs"
      exec chroot "$work/root" /bin/bash /tmp/tavrel-debs/install_test.sh /tmp/tavrel-debs
    ' package-test "$work" || status=$?
  if [ "$status" = 0 ]; then
    # What purging left in the copy: nothing of ours may remain among the changed files.
    leftovers=$(cd "$work/upper" && find . \( -path ./tmp -o -path ./var/tmp -o -path ./run \) -prune -o \
      -iname '*tavrel*' -print)
    if [ -n "$leftovers" ]; then
      echo "FAIL: purging left files behind:" >&2
      echo "$leftovers" >&2
      status=1
    fi
  fi
  [ "$status" = 0 ] && echo "PASS: the packages install, upgrade, remove and purge cleanly"
  exit "$status"
fi

# ---- inside the copy
fail() { echo "FAIL: $*" >&2; [ -f /tmp/server.log ] && tail -n 40 /tmp/server.log >&2; exit 1; }
export DEBIAN_FRONTEND=noninteractive
accounts_before=$(md5sum /etc/passwd /etc/group /etc/shadow /etc/gshadow)
unit=/lib/systemd/system/tavrel-server@.service
server_pid=

# Starts instance $1 of the unit as systemd would, without systemd: its user, settings file, working
# folder, state and log folders, environment lines and command line. Leaves the port in $port.
start_like_unit() {
  local instance=$1 key value user= env_file= workdir= exec_start= logs= state=
  local -a env_lines=()
  while IFS='=' read -r key value; do
    value=${value//%i/$instance}
    case $key in
      User) user=$value ;;
      EnvironmentFile) env_file=$value ;;
      WorkingDirectory) workdir=$value ;;
      Environment) env_lines+=("$value") ;;
      ExecStart) exec_start=$value ;;
      LogsDirectory) logs=$value ;;
      StateDirectory) state=$value ;;
    esac
  done < <(grep -E '^[A-Za-z]+=' "$unit")
  [ -n "$user" ] && [ -n "$env_file" ] && [ -n "$workdir" ] && [ -n "$exec_start" ] || fail "unit lacks a setting"
  install -d -o "$user" -g "$user" -m 0750 "/var/lib/$state"
  install -d -o "$user" -g "$user" -m 0750 "/var/log/$logs"
  : >/tmp/server.log
  (
    cd "$workdir"
    set -a
    . "$env_file"
    set +a
    for line in "${env_lines[@]}"; do export "${line?}"; done
    # shellcheck disable=SC2086
    exec setpriv --reuid "$user" --regid "$user" --init-groups -- $exec_start
  ) >/tmp/server.log 2>&1 &
  server_pid=$!
  port=
  for _ in $(seq 600); do
    port=$(sed -n 's|^tavrel-server listening on http://[^:]*:\([0-9]*\)$|\1|p' /tmp/server.log)
    [ -n "$port" ] && break
    kill -0 "$server_pid" 2>/dev/null || fail "the server exited at start"
    sleep 0.1
  done
  [ -n "$port" ] || fail "the server did not start"
}

stop_server() {
  kill -TERM "$server_pid"
  wait "$server_pid" || fail "the server did not stop cleanly"
  server_pid=
}

sign_in() {  # sign_in EMAIL PASSWORD: prints the signed-in user's e-mail
  local jar=/tmp/cookies token
  rm -f "$jar"
  token=$(curl -fsS -c "$jar" "http://127.0.0.1:$port/api/auth/csrf" | sed -n 's/.*"csrfToken":"\([^"]*\)".*/\1/p')
  curl -sS -o /dev/null -b "$jar" -c "$jar" --data-urlencode "email=$1" --data-urlencode "password=$2" \
    --data-urlencode "csrfToken=$token" --data-urlencode "json=true" \
    "http://127.0.0.1:$port/api/auth/callback/credentials"
  curl -fsS -b "$jar" "http://127.0.0.1:$port/api/auth/session" | sed -n 's/.*"email":"\([^"]*\)".*/\1/p'
}

echo "--- install the previous build"
dpkg -i /tmp/tavrel-debs/tavrel-server-previous.deb >/tmp/dpkg.log 2>&1 || { cat /tmp/dpkg.log; fail "install"; }
getent passwd tavrel >/dev/null || fail "no system user"
[ "$(stat -c '%a %U:%G' /etc/tavrel/tavrel.env)" = "640 root:tavrel" ] || fail "settings file not 0640 root:tavrel"
secret=$(sed -n 's/^SESSION_SECRET=//p' /etc/tavrel/tavrel.env)
[ "${#secret}" -ge 48 ] && [[ $secret != *@* ]] || fail "no generated session secret"
grep -qF -- "$secret" /usr/share/tavrel/tavrel.env.in && fail "the secret is built into the package"
[ "$(stat -c '%a %U' /var/lib/tavrel)" = "750 tavrel" ] || fail "store folder not 0750 tavrel"

echo "--- systemd-analyze verify"
mkdir -p /tmp/units
cp "$unit" /tmp/units/tavrel-server@3000.service
systemd-analyze verify /tmp/units/tavrel-server@3000.service 2>&1 | tee /tmp/verify.log
grep -v -e 'Failed to create.*control group' -e 'cgroup' /tmp/verify.log | grep -q . &&
  fail "the unit file has problems"

echo "--- start as the unit does, health, an account"
start_like_unit 0
health=$(curl -fsS "http://127.0.0.1:$port/api/health") || fail "/api/health"
echo "health: $health"
[[ $health == *'"status":"ok"'* ]] || fail "/api/health did not answer ok"
printf 'Package-test-1\n' | runuser -u tavrel -- sh -c \
  'set -a; . /etc/tavrel/tavrel.env; set +a; cd /var/lib/tavrel && exec tavrel-server create-user --email ana@package.test --name Ana' \
  >/dev/null || fail "create-user"
[ "$(sign_in ana@package.test Package-test-1)" = ana@package.test ] || fail "sign-in before the upgrade"
stop_server

echo "--- upgrade"
echo "# a local setting" >>/etc/tavrel/tavrel.env
settings=$(md5sum /etc/tavrel/tavrel.env)
dpkg -i /tmp/tavrel-debs/tavrel-server.deb >/tmp/dpkg.log 2>&1 || { cat /tmp/dpkg.log; fail "upgrade"; }
[ "$(md5sum /etc/tavrel/tavrel.env)" = "$settings" ] || fail "the upgrade changed the settings"
[ "$(stat -c %U /var/lib/tavrel/tavrel.db)" = tavrel ] || fail "the store changed hands"
start_like_unit 0
[ "$(sign_in ana@package.test Package-test-1)" = ana@package.test ] || fail "the account did not survive the upgrade"
stop_server

if [ -f /tmp/tavrel-debs/tavrel-desktop.deb ]; then
  echo "--- desktop program"
  dpkg -i /tmp/tavrel-debs/tavrel-desktop.deb >/tmp/dpkg.log 2>&1 || { cat /tmp/dpkg.log; fail "desktop install"; }
  for f in /usr/bin/tavrel-desktop /usr/share/applications/tavrel-desktop.desktop \
    /usr/share/metainfo/tavrel-desktop.metainfo.xml /usr/share/icons/hicolor/scalable/apps/tavrel-desktop.svg \
    /usr/share/icons/hicolor/{16x16,32x32,48x48,128x128,256x256}/apps/tavrel-desktop.png; do
    [ -f "$f" ] || fail "desktop package lacks $f"
  done
  dpkg -P tavrel-desktop >/tmp/dpkg.log 2>&1 || { cat /tmp/dpkg.log; fail "desktop purge"; }
fi

echo "--- remove keeps the data, purge removes it"
dpkg -r tavrel-server >/tmp/dpkg.log 2>&1 || { cat /tmp/dpkg.log; fail "remove"; }
[ ! -e /usr/bin/tavrel-server ] || fail "remove left the program"
[ -f /var/lib/tavrel/tavrel.db ] && [ -f /etc/tavrel/tavrel.env ] || fail "remove lost the store or the settings"
dpkg -P tavrel-server >/tmp/dpkg.log 2>&1 || { cat /tmp/dpkg.log; fail "purge"; }
for path in /etc/tavrel /var/lib/tavrel /var/log/tavrel; do [ ! -e "$path" ] || fail "purge left $path"; done
getent passwd tavrel >/dev/null && fail "purge left the system user"
getent group tavrel >/dev/null && fail "purge left the group"
[ "$(md5sum /etc/passwd /etc/group /etc/shadow /etc/gshadow)" = "$accounts_before" ] || fail "purge changed other accounts"
rm -rf /tmp/units /tmp/cookies /tmp/server.log /tmp/dpkg.log /tmp/verify.log
exit 0
