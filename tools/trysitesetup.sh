#!/usr/bin/env bash
# Follows docs/several-workstations.md as written, on this machine, as root: its shell blocks run in
# the page's order against a new PostgreSQL cluster of their own, with the names the page's table
# says to replace set to this machine's (server dbserver -> localhost, the workstations' network ->
# samehost, cluster "15 main" -> a new cluster, the share /mnt/talu -> a folder of the run's, the
# program folder -> the build's). Workstation blocks run as the Unix users anna and bernd (bernd's
# role is named bernd_ws: login and role named apart), the administrator's as taluadmin; the
# passwords the page asks for are typed into a terminal of the block's own.
# It ends with two workstation roles sharing one record-manager file over TLS (verify-full): anna
# inserts, bernd reads what she stored, before and after the backup is restored in place and into a
# new database (the workstations' settings and .pgpass changed by the page's block). On the way it
# moves a local copy's file onto the server as the page's local route says, checks the roles'
# connection limit, and finds and ends a session that holds a file's locks with the page's queries.
# The cluster, its files and the roles' Unix users are removed at the end.
# Usage: tools/trysitesetup.sh <build folder>       (exit 0: done; 77: skipped, not root)
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
root="$(cd "$(dirname "$0")/.." && pwd)"
page="$root/docs/several-workstations.md"
if [ "$(id -u)" != 0 ] || ! command -v pg_createcluster >/dev/null; then
  echo "trysitesetup: needs root and Debian's postgresql-common; skipped"
  exit 77
fi
rmchild="$build/tests/rmchild"
rmtoserver_dir="$build/bin"
[ -x "$rmchild" ] && [ -x "$rmtoserver_dir/rmtoserver" ] || { echo "trysitesetup: build rmchild and rmtoserver first"; exit 1; }

cluster="talusite$$"
work="$(mktemp -d /tmp/talusite.XXXXXX)"
chmod 755 "$work"
share="$work/share"
mkdir -p "$share/STAMDAT"
chmod -R 777 "$share"
made_users=()
cleanup() {
  pg_dropcluster --stop 15 "$cluster" >/dev/null 2>&1 || true
  for u in "${made_users[@]}"; do userdel -r "$u" >/dev/null 2>&1 || true; done
  rm -rf "$work"
}
trap cleanup EXIT
for u in anna bernd; do
  if ! id "$u" >/dev/null 2>&1; then useradd --create-home --shell /bin/bash "$u"; made_users+=("$u"); fi
done
id taluadmin >/dev/null 2>&1 || made_users+=(taluadmin)  # made by the page's own block

pg_createcluster 15 "$cluster" --start >/dev/null
port="$(pg_lsclusters -h | awk -v c="$cluster" '$2 == c {print $3}')"
# Debian's client wrappers (createuser, psql, pg_dump, ...) then talk to the run's cluster; psql
# writes what it shows straight to the block's terminal, without a pager to wait on.
export PGCLUSTER="15/$cluster" PSQL_PAGER=cat PAGER=cat

# The page's shell blocks, in order, with the names of its table replaced.
mapfile -d '' blocks < <(python3 - "$page" "$cluster" "$port" "$share" "$rmtoserver_dir" "$work" <<'PY'
import re, sys
page, cluster, port, share, bindir, work = sys.argv[1:]
text = open(page, encoding="utf-8").read()
for b in re.findall(r"```sh\n(.*?)```", text, re.S):
    b = (b.replace("/etc/postgresql/15/main", f"/etc/postgresql/15/{cluster}")
          .replace("15 main", f"15 {cluster}")
          .replace("dbserver", "localhost").replace("5432", port)
          .replace("192.168.1.0/24", "samehost").replace("/mnt/talu", share)
          .replace("/opt/talu/bin", bindir).replace("/root/talu_stamm.dump", f"{work}/talu_stamm.dump"))
    sys.stdout.write(b + "\0")
PY
)
[ "${#blocks[@]}" -eq 14 ] || { echo "trysitesetup: expected 14 shell blocks on the page, found ${#blocks[@]}"; exit 1; }

owner_pw="owner-$$-pw"
# Each block runs in a terminal of its own, typed into as by hand: a line is typed when a prompt
# for a password shows (createuser and read flush what was typed ahead).
typeinto() {  # typeinto <typed lines> <command...>
  python3 - "$@" <<'PY'
import os, pty, re, sys
lines = sys.argv[1].splitlines()
pid, fd = pty.fork()
if pid == 0:
    os.execvp(sys.argv[2], sys.argv[2:])
seen = b""
while True:
    try:
        data = os.read(fd, 4096)
    except OSError:
        break
    if not data:
        break
    sys.stdout.buffer.write(data); sys.stdout.flush()
    seen += data
    if re.search(rb"(password for new role|Enter it again|Passwort[^\n]*): *$", seen, re.I) and lines:
        os.write(fd, (lines.pop(0) + "\n").encode())
        seen = b""
_, status = os.waitpid(pid, 0)
sys.exit(os.waitstatus_to_exitcode(status))
PY
}
run() {  # run <what> <typed lines> <block>: as root
  echo "== $1"
  typeinto "$2" bash -euo pipefail -c "$3"
}
as_user() {  # as_user <user> <typed lines> <block>
  echo "== workstation block as $1"
  typeinto "$2" runuser -u "$1" -- bash -euo pipefail -c "cd ~ && $3"
}

run "roles and database" "$owner_pw
$owner_pw
anna-pw
anna-pw
" "${blocks[0]}"
# A second workstation user: the page's line for anna, for the role bernd_ws (used by the Unix login bernd).
run "a second workstation role" "bernd-pw
bernd-pw
" "cd / && $(printf '%s\n' "${blocks[0]}" | grep -- '--role=talu_workstations' | sed 's/ anna / bernd_ws /')"
for role in anna bernd_ws; do
  limit="$(runuser -u postgres -- psql -At -c "SELECT rolconnlimit FROM pg_roles WHERE rolname = '$role'")"
  [ "$limit" = 3 ] || { echo "trysitesetup: role $role has connection limit '$limit', not 3"; exit 1; }
done
run "rights" "" "${blocks[1]}"
# The change for a server set up before does no harm to a new one.
run "rights of a server set up before" "" "${blocks[2]}"
run "TLS and keepalives" "" "${blocks[3]}"
[ -f "$share/talu-ca.crt" ] || { echo "trysitesetup: the page's block put no talu-ca.crt on the share"; exit 1; }
as_user anna "anna-pw
" "${blocks[4]}"
as_user bernd "bernd-pw
" "$(printf '%s' "${blocks[4]}" | sed 's/anna/bernd_ws/g')"
run "the owner's account" "$owner_pw
" "${blocks[5]}"

# Master data used so far on one machine: a local record-manager file in the folder (made with
# the folder not set to a server), which the next block moves onto the server.
go="$work/go"; : > "$go"; chmod 644 "$go"
: > "$work/local-registry.txt"; chmod 666 "$work/local-registry.txt"
runuser -u taluadmin -- "$rmchild" "$work/local-registry.txt" create "$share/STAMDAT/probe.dat" "$go" | grep -qx 0 ||
  { echo "trysitesetup: the local file could not be made"; exit 1; }
# The local route for a new set: a file made in a local folder that is set to no server.
runuser -u taluadmin -- mkdir -p /home/taluadmin/STAMDAT
runuser -u taluadmin -- "$rmchild" "$work/local-registry.txt" create /home/taluadmin/STAMDAT/lokal.dat "$go" | grep -qx 0 ||
  { echo "trysitesetup: the local copy's file could not be made"; exit 1; }
run "rmtoserver from a local copy" "" "${blocks[6]}"
run "rmtoserver" "" "${blocks[7]}"
mkdir -p "$work/aside"
mv "$share/STAMDAT"/probe.dat* "$work/aside/"

share_check() {  # anna inserts ids from $1, bernd walks the file ($3, probe.dat) and sees every id so far
  local out seen file="$share/STAMDAT/${3:-probe.dat}"
  out="$(runuser -u anna -- "$rmchild" /home/anna/.config/TALUViewer/registry.txt insert "$file" "$1" 5 "$go" | tail -1)"
  [ "$out" = "done 0" ] || { echo "trysitesetup: anna's inserts failed: $out"; exit 1; }
  seen="$(runuser -u bernd -- "$rmchild" /home/bernd/.config/TALUViewer/registry.txt walk "$file" 0)"
  echo "bernd sees: $seen"
  [ "$seen" = "${2}end 9" ] || { echo "trysitesetup: bernd does not see anna's records"; exit 1; }
}
echo "== two workstations share a file over TLS"
share_check 1 "1 2 3 4 5 "
# The file the local route brought onto the server, empty, at its name in the share's folder.
share_check 1 "1 2 3 4 5 " lokal.dat
# A workstation's role cannot lock a file's table against the others, nor delete its rows.
for sql in 'LOCK TABLE "probe.dat".rm_records IN ACCESS EXCLUSIVE MODE' 'DELETE FROM "probe.dat".rm_keys'; do
  out="$(runuser -u anna -- psql "host=localhost port=$port dbname=talu_stamm sslmode=verify-full" \
           -v ON_ERROR_STOP=1 -c "BEGIN; $sql; ROLLBACK" 2>&1 || true)"
  case "$out" in
    *"permission denied"*) ;;
    *) echo "trysitesetup: a workstation was let do: $sql ($out)"; exit 1 ;;
  esac
done
# Without TLS the server takes no connection, the server machine's own included.
if runuser -u anna -- psql "host=localhost port=$port dbname=talu_stamm sslmode=disable" -c "SELECT 1" >/dev/null 2>&1; then
  echo "trysitesetup: a connection without TLS was taken"; exit 1
fi

# A role holds three sessions at most: a fourth is refused.
echo "== the connection limit"
sleepers=()
for i in 1 2 3; do
  runuser -u anna -- psql "host=localhost port=$port dbname=talu_stamm sslmode=verify-full" -c "SELECT pg_sleep(6)" >/dev/null 2>&1 &
  sleepers+=($!)
done
sleep 2
out="$(runuser -u anna -- psql "host=localhost port=$port dbname=talu_stamm sslmode=verify-full" -c "SELECT 1" 2>&1 || true)"
case "$out" in
  *"too many connections for role"*) ;;
  *) echo "trysitesetup: a fourth session of anna was taken ($out)"; exit 1 ;;
esac
for pid in "${sleepers[@]}"; do wait "$pid" || true; done

# A session that holds a file's locks (an insert in a transaction left open) is found with the
# page's query and ended with its block; bernd then reads the file again.
echo "== a blocking session found and ended"
holdout="$work/hold.out"
runuser -u anna -- "$rmchild" /home/anna/.config/TALUViewer/registry.txt hold "$share/STAMDAT/probe.dat" >"$holdout" 2>&1 &
holder=$!
for _ in $(seq 100); do grep -q holding "$holdout" && break; sleep 0.1; done
grep -q holding "$holdout" || { echo "trysitesetup: the holding session did not start"; exit 1; }
found="$(typeinto "" bash -euo pipefail -c "${blocks[12]}")"
echo "$found"
grep -q ' anna ' <<<"$found" || { echo "trysitesetup: the page's query does not show anna's session"; exit 1; }
run "end the sessions of a role" "" "${blocks[13]}"
left="$(runuser -u postgres -- psql -At -c "SELECT count(*) FROM pg_stat_activity WHERE usename = 'anna'")"
[ "$left" = 0 ] || { echo "trysitesetup: anna still has $left sessions"; exit 1; }
kill "$holder" 2>/dev/null || true
wait "$holder" 2>/dev/null || true

run "backup" "" "${blocks[8]}"
share_check 6 "1 2 3 4 5 6 7 8 9 10 "
run "restore in place" "" "${blocks[9]}"
# The restored database holds what the backup held: anna's next records follow the first five.
share_check 11 "1 2 3 4 5 11 12 13 14 15 "
run "restore into a new database" "" "${blocks[10]}"
# The workstations' settings and .pgpass lines name the new database; they work on it as
# before, from the backup's state on.
as_user anna "" "${blocks[11]}"
as_user bernd "" "$(printf '%s' "${blocks[11]}")"
runuser -u taluadmin -- bash -euo pipefail -c "cd ~ && ${blocks[11]}"
grep -q 'dbname=talu_stamm2 ' /home/bernd/.config/TALUViewer/registry.txt && grep -q ':talu_stamm2:bernd_ws:' /home/bernd/.pgpass ||
  { echo "trysitesetup: bernd's setting or .pgpass does not name the new database"; exit 1; }
share_check 16 "1 2 3 4 5 16 17 18 19 20 "
echo "trysitesetup: every block of the page ran; two workstations shared a file over TLS"
