# Shared helpers for the throwaway test services (sourced, not run).
# Each service keeps its state in a folder named by TAVREL_SERVICE_INSTANCE so that
# parallel test runs can each start their own copy.

service_state_root() {
  local root="${TAVREL_SERVICE_STATE:-${TMPDIR:-/tmp}/tavrel-services-$(id -u)}"
  mkdir -p "$root"
  chmod 700 "$root"
  printf '%s\n' "$root"
}

# Path of the file that remembers where a running instance of service $1 lives.
service_state_file() {
  printf '%s/%s-%s\n' "$(service_state_root)" "$1" "${TAVREL_SERVICE_INSTANCE:-default}"
}

port_in_use() {
  ss -Htln "sport = :$1" 2>/dev/null | grep -q .
}

# A loopback TCP port that nothing listens on right now.
free_port() {
  local port tries=0
  while [ $tries -lt 200 ]; do
    port=$((20000 + RANDOM % 40000))
    if ! port_in_use "$port"; then
      printf '%s\n' "$port"
      return 0
    fi
    tries=$((tries + 1))
  done
  echo "no free port found" >&2
  return 1
}

# A random password of letters and digits.
random_secret() {
  head -c 512 /dev/urandom | tr -dc 'A-Za-z0-9' | head -c 24
  printf '\n'
}

die() {
  echo "$*" >&2
  exit 1
}

# Characters that a password must survive on its way through a URL and a connection string;
# the test services add them to the generated passwords. In SQL strings they need `'` doubled,
# in URLs they are percent-encoded by url_encode_secret.
readonly TRICKY_SECRET_SUFFIX="'\\ @%"

url_encode_secret() {
  local s="$1" out="" c i
  for ((i = 0; i < ${#s}; i++)); do
    c="${s:i:1}"
    case "$c" in
      [A-Za-z0-9._~-]) out+="$c" ;;
      *) out+="$(printf '%%%02X' "'$c")" ;;
    esac
  done
  printf '%s\n' "$out"
}

sql_quote() {
  printf '%s\n' "${1//\'/\'\'}"
}
