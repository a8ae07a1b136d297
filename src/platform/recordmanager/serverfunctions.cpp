// The server store: a file's own functions on the server. One keeps the unique indexes of its
// keys (see UniqueIndexName) matching the file's key definitions; one guards the file's tables,
// so that their rows change only under the file's write lock, as the engine changes them; three
// delete rows for the workstations, whose role may not delete, and one says which key entries
// belong to a record, for those that delete them (CreateRowFunctions).
//
// Making and dropping an index needs the owner of the file's tables; a workstation's role has row
// rights only. So the role that creates a file (the owner's) also creates this function in the
// file's schema, SECURITY DEFINER: a workstation that adds or drops a supplemental key has the
// server's unique indexes made to match through it. Its search path is fixed to the file's schema
// (which only the owner may create objects in) and pg_temp last; it takes no names from its
// caller, only a key number below which indexes are kept, and it acts only for a session that
// holds the file's write lock, as the engine does while it changes a file's keys. A file made
// before it is given it at an open by a role that may (its owner); until then a workstation's
// create or drop of a unique key answers the server's permission status, as before.
//
// The guard is a statement-level trigger on each of the file's tables (before an insert, update,
// delete or truncate; a COPY batch is one statement, one check): it refuses the statement unless
// the session holds the file's write lock, which every write of the engine takes. So a role with
// row rights (a workstation's) cannot change records or keys past the engine's locks and rules by
// hand. The trigger's function is the owner's, with a fixed search path and no input from its
// caller; only the tables' owner may drop or disable the trigger. A file
// made before it gets it at an open by its owner, with the index function. What stays possible:
// a session that takes the file's write lock by hand may still write rows directly.
#include "platform/recordmanager/serverstore.h"

namespace platform::recordmanager::serverstore {

namespace {

constexpr const char* kFunction = "rm_match_unique_indexes";
constexpr const char* kGuardFunction = "rm_guard_write";
constexpr const char* kGuardTrigger = "rm_guard";
constexpr const char* kGuardedTables[] = {"rm_file", "rm_keyseg", "rm_records", "rm_keys"};
constexpr const char* kDeleteRecord = "rm_delete_record";
constexpr const char* kDeleteKeys = "rm_delete_keys";
constexpr const char* kDeleteKey = "rm_delete_key";
constexpr const char* kRecordKeys = "rm_record_keys";
// The columns the engine updates, per table: the group's only UPDATE rights.
constexpr const char* kUpdatedColumns = "CASE c.relname WHEN 'rm_file' THEN 'keys_version' WHEN 'rm_keyseg' THEN"
                                        " 'keyno' WHEN 'rm_records' THEN 'data' WHEN 'rm_keys' THEN 'keyno, data' END";

// The start of a function's body that knows its file (the first schema of its search path: `s`,
// its oid `n`).
constexpr const char* kKnowsItsFile = "DECLARE\n"
                                      "  s text := (pg_catalog.current_schemas(false))[1];\n"
                                      "  n oid := (SELECT oid FROM pg_catalog.pg_namespace WHERE nspname = s);\n"
                                      "  r record;\n"
                                      "BEGIN\n";

// The one rule for which key entries belong to a record, as the engine's keys (KeyDef::IsNull)
// have it: the record has an entry of each key of the file whose value in it is not null (a key
// is null when one of its segments flagged "null in any segment" holds only its null value, or
// when it has a segment flagged "null in all segments" and every segment holds only its null
// value), and each entry of its own carries the record's data (every write sets the copy with the
// entry). The file's function `rm_record_keys(data)` gives those keys' numbers in order, and the
// functions that delete entries ask it: a record is deleted only with exactly its own entries, and
// no call deletes an entry a live record still owns.
std::string RecordKeysBody() {
  const std::string any = std::to_string(kfNullAnySegment), all = std::to_string(kfNullAllSegments);
  return "SELECT COALESCE(pg_catalog.array_agg(k.keyno ORDER BY k.keyno), '{}') FROM ("
         "SELECT g.keyno, pg_catalog.bool_or(g.flags & " + any + " <> 0 AND g.isnull) AS anynull,"
         " pg_catalog.bool_or(g.flags & " + all + " <> 0) AS allflag, pg_catalog.bool_and(g.isnull) AS allnull"
         " FROM (SELECT s.keyno, s.flags, pg_catalog.substr(rec_data, s.position::int4, s.length::int4) ="
         " pg_catalog.decode(pg_catalog.repeat(pg_catalog.lpad(pg_catalog.to_hex(s.null_value), 2, '0'),"
         " s.length::int4), 'hex') AS isnull FROM rm_keyseg AS s) AS g"
         " GROUP BY g.keyno) AS k WHERE NOT (k.anynull OR (k.allflag AND k.allnull))\n";
}

// Raises `code` with `message` unless this session holds the file's write lock in exclusive mode
// (the advisory lock LockKey(kWriteLock, n): class 2, object n, a 64-bit key; a shared hold of
// the same key is no write lock). The lock is then taken once more for the transaction, which the
// session is granted at once: whatever the session does with its own hold (a session-level lock
// taken by hand and released), the lock stays held to the transaction's end.
std::string WriteLockRequired(const char* code, const char* message) {
  return std::string("  IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_locks WHERE locktype = 'advisory' AND granted"
                     " AND mode = 'ExclusiveLock' AND pid = pg_catalog.pg_backend_pid() AND classid = 2"
                     " AND objid = n AND objsubid = 1) THEN\n"
                     "    RAISE EXCEPTION '") +
         message + "' USING ERRCODE = '" + code + "';\n  END IF;\n" +
         "  PERFORM pg_catalog.pg_advisory_xact_lock((2::int8 << 32) | n::int8);\n";
}

// Marks the functions' bodies of this layout: an open by the owner makes older ones again.
constexpr const char* kFunctionsVersion = "-- rm functions 5\n";
// How many functions carry it.
constexpr int64_t kFunctionCount = 6;

// `s` as a string constant (quotes and backslashes doubled, in the escape form, so that it reads
// the same whatever standard_conforming_strings says).
std::string Literal(const std::string& s) {
  std::string q = "E'";
  for (const char c : s) {
    if (c == '\'' || c == '\\') q.push_back(c);
    q.push_back(c);
  }
  return q + "'";
}

// A dollar-quote tag that does not occur in `text` (a file's name may hold any character).
std::string DollarTag(const std::string& text) {
  std::string tag = "$rmg$";
  for (int n = 0; text.find(tag) != std::string::npos; ++n) tag = "$rmg" + std::to_string(n) + "$";
  return tag;
}

}  // namespace

// `schema` is quoted. The body names no schema: it finds its own through its search path.
std::string CreateIndexFunction(const std::string& schema) {
  return "CREATE OR REPLACE FUNCTION " + schema + "." + kFunction +
         "(keep_below int8) RETURNS void LANGUAGE plpgsql SECURITY DEFINER"
         " SET search_path = " + schema + ", pg_temp AS $rm$\n" + kFunctionsVersion + kKnowsItsFile +
         "  IF keep_below IS NULL OR keep_below < 1 OR keep_below > " + std::to_string(kAllKeys) + " THEN\n"
         "    RAISE EXCEPTION 'keep_below must lie between 1 and " + std::to_string(kAllKeys) +
         "' USING ERRCODE = '22023';\n  END IF;\n" +
         WriteLockRequired("55P03", "the file''s write lock is not held") +
         "  FOR r IN SELECT c.relname FROM pg_catalog.pg_class AS c WHERE c.relnamespace = n AND c.relkind = 'i'"
         " AND c.relname LIKE 'rm\\_keys\\_unique\\_%' AND NOT EXISTS (SELECT 1 FROM rm_keyseg AS g"
         " WHERE g.segno = 0 AND g.flags & 1 = 0 AND g.keyno < keep_below"
         " AND c.relname = 'rm_keys_unique_' || g.keyno) LOOP\n"
         "    EXECUTE pg_catalog.format('DROP INDEX %I.%I', s, r.relname);\n"
         "  END LOOP;\n"
         "  FOR r IN SELECT g.keyno FROM rm_keyseg AS g WHERE g.segno = 0 AND g.flags & 1 = 0"
         " AND g.keyno < keep_below LOOP\n"
         "    EXECUTE pg_catalog.format('CREATE UNIQUE INDEX IF NOT EXISTS %I ON %I.rm_keys (k) WHERE keyno=%s',"
         " 'rm_keys_unique_' || r.keyno, s, r.keyno);\n"
         "  END LOOP;\n"
         "END\n"
         "$rm$;";
}

// `schema` is quoted: the guard's function, its note and its trigger on each of the file's tables
// (made again where one is there already). The server's lock list is read once per transaction
// and file: the first check that finds the lock held notes the session and its transaction in
// the file's table `rm_guard_note` (unlogged, one row per session), and later statements of that
// transaction only look the note up. The function is the owner's (SECURITY DEFINER) and the note
// table is the owner's alone (every right given on it, the group's by default privileges too, is
// taken back), so no other role can write a note by hand. A savepoint rolled back takes back the
// note written in it with the lock taken in it; a note of an ended transaction no longer matches
// (transaction ids are never used again). Reading the lock list costs more the more locks the
// session holds (a transaction holds one per record written), so a check of every statement
// would make long transactions slow.
std::string CreateWriteGuard(const std::string& schema) {
  const std::string note = schema + ".rm_guard_note";
  const std::string tag = DollarTag(note);
  std::string sql = "CREATE UNLOGGED TABLE IF NOT EXISTS " + note +
                    "(pid int4 PRIMARY KEY, xact xid8 NOT NULL);"
                    " DO " + tag + " DECLARE g record; t regclass := " + Literal(note) + "::regclass; BEGIN"
                    " FOR g IN SELECT DISTINCT a.grantee FROM pg_catalog.pg_class AS c,"
                    " pg_catalog.aclexplode(c.relacl) AS a WHERE c.oid = t AND a.grantee <> c.relowner LOOP"
                    " EXECUTE pg_catalog.format('REVOKE ALL ON %s FROM %s', t, CASE WHEN g.grantee = 0 THEN 'PUBLIC'"
                    " ELSE pg_catalog.quote_ident(pg_catalog.pg_get_userbyid(g.grantee)) END);"
                    " END LOOP; END " + tag + ";"
                    " CREATE OR REPLACE FUNCTION " + schema + "." + kGuardFunction +
                    "() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER SET search_path = " + schema +
                    ", pg_temp AS $rm$\n" + kFunctionsVersion + kKnowsItsFile +
                    "  IF NOT EXISTS (SELECT 1 FROM rm_guard_note WHERE pid = pg_catalog.pg_backend_pid()"
                    " AND xact = pg_catalog.pg_current_xact_id()) THEN\n" +
                    WriteLockRequired("42501",
                                      "changes to this file go through the record manager: the file''s write lock"
                                      " is not held") +
                    "  INSERT INTO rm_guard_note(pid, xact) VALUES (pg_catalog.pg_backend_pid(),"
                    " pg_catalog.pg_current_xact_id()) ON CONFLICT (pid) DO UPDATE SET xact = EXCLUDED.xact;\n"
                    "  END IF;\n"
                    "  RETURN NULL;\n"
                    "END\n"
                    "$rm$;";
  for (const char* table : kGuardedTables) {
    const std::string target = schema + "." + table;
    sql.append("DROP TRIGGER IF EXISTS ").append(kGuardTrigger).append(" ON ").append(target);
    sql.append("; CREATE TRIGGER ").append(kGuardTrigger).append(" BEFORE INSERT OR UPDATE OR DELETE OR TRUNCATE ON ");
    sql.append(target).append(" FOR EACH STATEMENT EXECUTE FUNCTION ").append(schema).append(".");
    sql.append(kGuardFunction).append("();");
  }
  return sql;
}

// `schema` is quoted: the functions that delete a file's rows, and the rights on its tables. The
// group of the workstations may not delete rows (nor hold table-level UPDATE: PostgreSQL lets a
// role with table-level UPDATE, DELETE or TRUNCATE take every LOCK TABLE mode, ACCESS EXCLUSIVE
// too, and so block every other workstation); the engine deletes through these, which are the
// owner's (SECURITY DEFINER, the file's schema first in their search path, no names taken from
// the caller) and delete exactly what its statements deleted before: a record with its key
// entries, the old entries of an update, the rows of a dropped key. They act under the guard
// like any change (the session must hold the file's write lock).
//
// Default privileges cannot give column rights, so the rights are set here, per table: every
// role but the owner loses table-level UPDATE, DELETE and TRUNCATE, and each that may insert gets
// UPDATE on the columns the engine updates (which also lets it lock rows, as record locks do).
std::string CreateRowFunctions(const std::string& schema) {
  const std::string head = " RETURNS int8 LANGUAGE plpgsql SECURITY DEFINER SET search_path = " + schema +
                           ", pg_temp AS $rm$\n" + kFunctionsVersion +
                           "DECLARE\n  n int8;\n  d bytea;\n  own int8[];\n  gone int8[];\n  taken int8;\nBEGIN\n";
  const std::string entriesChecked =
      "  IF rec IS NULL OR keynos IS NULL OR keys IS NULL"
      " OR pg_catalog.cardinality(keynos) <> pg_catalog.cardinality(keys) THEN\n"
      "    RAISE EXCEPTION 'a record address and as many key numbers as key values are required'"
      " USING ERRCODE = '22023';\n  END IF;\n";
  // The named entries of record `rec` are deleted: `n` of them, `gone` their keys in order,
  // `taken` how many of them the record (when it is there: `d` its data) still owns by the rule.
  const std::string deleteEntries =
      "  SELECT r.data INTO d FROM rm_records AS r WHERE r.rid = rec;\n"
      "  own := CASE WHEN d IS NULL THEN '{}' ELSE rm_record_keys(d) END;\n"
      "  WITH g AS (DELETE FROM rm_keys AS x USING unnest(keynos, keys) AS u(keyno, k)"
      " WHERE x.keyno = u.keyno AND x.k = u.k AND x.rid = rec RETURNING x.keyno, x.data)"
      " SELECT pg_catalog.count(*), COALESCE(pg_catalog.array_agg(g.keyno ORDER BY g.keyno), '{}'),"
      " pg_catalog.count(*) FILTER (WHERE g.keyno = ANY(own) AND g.data = d) FROM g INTO n, gone, taken;\n";
  // A record is deleted only with every entry of its own and nothing else: one of each of its
  // keys, each carrying its data (so empty, NULL, partial or repeated arrays delete nothing).
  const std::string everyEntryOfTheRecord =
      "  IF d IS NOT NULL AND (gone <> own OR taken <> n"
      " OR n <> (SELECT pg_catalog.count(DISTINCT u) FROM unnest(keynos) AS u)) THEN\n"
      "    RAISE EXCEPTION 'record % is deleted only with every key entry of its own', rec USING ERRCODE = '22023';\n"
      "  END IF;\n";
  // An update's old entries of its changed keys no longer belong to the record (it holds the new
  // data then): an entry the record still owns is never deleted without the record.
  const std::string noEntryOfALiveRecord =
      "  IF taken > 0 THEN\n"
      "    RAISE EXCEPTION 'record % still owns a key entry named; it goes only with the record', rec"
      " USING ERRCODE = '22023';\n  END IF;\n";
  const std::string end = "  RETURN n;\nEND\n$rm$;";
  const std::string schemaText = Literal(schema);
  const std::string tag = DollarTag(schemaText);
  return "CREATE OR REPLACE FUNCTION " + schema + "." + kRecordKeys + "(rec_data bytea) RETURNS int8[]"
         " LANGUAGE sql STABLE SET search_path = " + schema + ", pg_temp AS $rm$\n" + kFunctionsVersion +
         RecordKeysBody() + "$rm$;"
         " CREATE OR REPLACE FUNCTION " + schema + "." + kDeleteKeys + "(rec int8, keynos int8[], keys bytea[])" +
         head + entriesChecked + deleteEntries + noEntryOfALiveRecord + end +
         " CREATE OR REPLACE FUNCTION " + schema + "." + kDeleteRecord + "(rec int8, keynos int8[], keys bytea[])" +
         head + entriesChecked + deleteEntries + everyEntryOfTheRecord + "  DELETE FROM rm_records WHERE rid = rec;\n"
         "  GET DIAGNOSTICS n = ROW_COUNT;\n" + end +
         " CREATE OR REPLACE FUNCTION " + schema + "." + kDeleteKey + "(dropped int8)" + head +
         "  IF dropped IS NULL OR dropped < 0 OR dropped >= " + std::to_string(kAllKeys) + " THEN\n"
         "    RAISE EXCEPTION 'dropped must lie between 0 and " + std::to_string(kAllKeys - 1) +
         "' USING ERRCODE = '22023';\n  END IF;\n"
         "  DELETE FROM rm_keys WHERE keyno = dropped;\n  GET DIAGNOSTICS n = ROW_COUNT;\n"
         "  DELETE FROM rm_keyseg WHERE keyno = dropped;\n" + end +
         " DO " + tag + " DECLARE g record; who text; BEGIN"
         " FOR g IN SELECT c.oid::regclass AS t, " + kUpdatedColumns + " AS columns, a.grantee,"
         " pg_catalog.bool_or(a.privilege_type = 'INSERT') AS inserts"
         " FROM pg_catalog.pg_class AS c, pg_catalog.aclexplode(c.relacl) AS a"
         " WHERE c.relnamespace = " + schemaText + "::regnamespace AND c.relkind = 'r'"
         " AND c.relname IN ('rm_file', 'rm_keyseg', 'rm_records', 'rm_keys') AND a.grantee <> c.relowner"
         " GROUP BY c.oid, c.relname, a.grantee LOOP"
         " who := CASE WHEN g.grantee = 0 THEN 'PUBLIC'"
         " ELSE pg_catalog.quote_ident(pg_catalog.pg_get_userbyid(g.grantee)) END;"
         " EXECUTE pg_catalog.format('REVOKE UPDATE, DELETE, TRUNCATE ON %s FROM %s', g.t, who);"
         " IF g.inserts THEN EXECUTE pg_catalog.format('GRANT UPDATE (%s) ON %s TO %s', g.columns, g.t, who); END IF;"
         " END LOOP; END " + tag + ";";
}

// The signatures of the functions that delete rows (as to_regprocedure reads them).
static std::string RowFunctionSignature(const std::string& nspname) {
  return "quote_ident(" + nspname + ") || '." + kDeleteRecord + "(int8, int8[], bytea[])'";
}

// Whether the file has its functions (and the guard its triggers); an open by a role that may
// create them there gives them to an older file (best effort: a failure leaves the file as it
// was; a workstation's write lock held past the bound refuses the open, see ConversionWaits).
// That open takes the file's write lock first and raises the key version with the new
// rights: a workstation that has the file open reads the version under the lock before its next
// write and then deletes through the functions (CheckRowFunctions), as its direct deletes are
// refused from then on.
void Engine::ProvideFunctions(SharedFile& f) {
  Server& s = *f.server;
  Params none;
  const std::string version = std::string(kFunctionsVersion).substr(0, std::strlen(kFunctionsVersion) - 1);
  Result have = Query(s, "SELECT to_regprocedure(quote_ident(nspname) || '." + std::string(kFunction) +
                             "(int8)') IS NOT NULL, has_schema_privilege(oid, 'CREATE'),"
                             " (SELECT count(*) FROM pg_trigger AS t JOIN pg_class AS c ON c.oid = t.tgrelid"
                             " WHERE c.relnamespace = " + std::to_string(f.oid) + " AND t.tgname = '" + kGuardTrigger +
                             "' AND t.tgenabled <> 'D'), to_regclass(quote_ident(nspname) || '.rm_guard_note') IS NOT NULL,"
                             " (SELECT count(*) FROM pg_proc WHERE pronamespace = " + std::to_string(f.oid) +
                             " AND proname IN ('" + kFunction + "', '" + kGuardFunction + "', '" + kDeleteRecord +
                             "', '" + kDeleteKeys + "', '" + kDeleteKey + "', '" + kRecordKeys + "') AND strpos(prosrc, '" + version +
                             "') > 0), to_regprocedure(" + RowFunctionSignature("nspname") + ") IS NOT NULL"
                             " FROM pg_namespace WHERE oid=" + std::to_string(f.oid),
                      none);
  if (have.Rows() != 1) return;
  f.indexFunction = have.Bool(0, 0);
  f.rowFunctions = have.Bool(0, 5);
  // Functions of an older layout are made again (their checks were weaker, the rows' functions
  // and the rights they go with were missing).
  const bool current = have.Int(0, 4) == kFunctionCount;
  const bool guarded = have.Int(0, 2) == static_cast<int64_t>(std::size(kGuardedTables)) && have.Bool(0, 3);
  if ((f.indexFunction && guarded && current) || !have.Bool(0, 1)) return;
  try {
    Exec(s, BeginConversion(f, "rm_function") + " " +
                (f.indexFunction && current ? "" : CreateIndexFunction(f.schema)) +
                (guarded && current ? "" : CreateWriteGuard(f.schema)) +
                (current ? "" : CreateRowFunctions(f.schema) + " UPDATE " + f.schema +
                                    ".rm_file SET keys_version = keys_version + 1 WHERE id = 1;") +
                EndConversion(f, "rm_function", false));
    f.indexFunction = true;
    f.rowFunctions = true;
  } catch (const ServerError& e) {
    RawExec(s, EndConversion(f, "rm_function", true));
    if (!s.conn || PQstatus(s.conn) != CONNECTION_OK) throw;
    // Another workstation's write lock held past the bound: said, and the open is refused (85).
    ConversionWaits(f, e);
  }
}

// Whether the file has its functions that delete rows now (after its key version changed).
void Engine::CheckRowFunctions(SharedFile& f) {
  Params none;
  Result r = Query(*f.server, "SELECT to_regprocedure(" + RowFunctionSignature("nspname") +
                                  ") IS NOT NULL, to_regprocedure(quote_ident(nspname) || '." + kFunction +
                                  "(int8)') IS NOT NULL FROM pg_namespace WHERE oid=" + std::to_string(f.oid),
                   none);
  if (r.Rows() != 1) return;
  f.rowFunctions = r.Bool(0, 0);
  f.indexFunction = r.Bool(0, 1);
}

// Makes the unique indexes match the file's keys below `keepBelow` (the others' go) through the
// file's function, under the file's write lock. False when the file has no function: the caller
// then makes them itself.
bool Engine::MatchIndexesByFunction(SharedFile& f, int64_t keepBelow) {
  if (!f.indexFunction) return false;
  Params p;
  p.Int(keepBelow);
  Query(*f.server, "SELECT " + f.schema + "." + kFunction + "($1)", p);
  return true;
}

}  // namespace platform::recordmanager::serverstore
