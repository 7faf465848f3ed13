/*
 * Opens the connection pool behind the repositories and runs the work that needs one connection
 * from start to end: schema migrations and transactions. Ordinary repository calls go through the
 * pool, which the constructor installs as the inherited db_. Migrations and transactions instead
 * take a lease and use its SessionDatabase throughout, because locks and open transactions belong
 * to a connection. migrate() takes a lock between processes first and releases it on success and
 * on failure.
 */
#include "model/store.hpp"

#include <soci/soci.h>

#include <set>

#include "model/connection_pool.hpp"
#include "model/errors.hpp"
#include "model/migrations.hpp"

namespace tavrel::model {
namespace {

// Keeps two processes from migrating the same database at once (held for the connection).
void lock_migrations(SessionDatabase& db) {
  // These functions are called through SELECT and return a row, so they use query() rather than
  // execute(). The key and the name must match those in unlock_migrations.
  switch (db.dialect()) {
    case Dialect::Postgres:
      db.query({"SELECT pg_advisory_lock(7274835)", {}}, {Slot::Text});
      break;
    case Dialect::MySql:
      db.query({"SELECT GET_LOCK('tavrel_schema_migrations', 600)", {}}, {Slot::Integer});
      break;
    case Dialect::Sqlite:
      break;  // a writer locks the whole file anyway
  }
}

void unlock_migrations(SessionDatabase& db) {
  // migrate() also calls this while handling another error; a StoreError escaping from here would
  // replace the original one.
  try {
    switch (db.dialect()) {
      case Dialect::Postgres:
        db.query({"SELECT pg_advisory_unlock(7274835)", {}}, {Slot::Text});
        break;
      case Dialect::MySql:
        db.query({"SELECT RELEASE_LOCK('tavrel_schema_migrations')", {}}, {Slot::Integer});
        break;
      case Dialect::Sqlite:
        break;
    }
  } catch (const StoreError&) {
    // The lock ends with the connection at the latest.
  }
}

MySqlFlavor mysql_flavor(SessionDatabase& db) {
  const auto rows = db.query({"SELECT VERSION()", {}}, {Slot::Text});
  // MariaDB speaks the MySQL protocol but names itself in its version string; without a row the
  // answer is plain MySQL.
  const bool maria = !rows.empty() && rows.front().front().text.find("MariaDB") != std::string::npos;
  return maria ? MySqlFlavor::MariaDb : MySqlFlavor::MySql;
}

std::set<int> applied_versions(SessionDatabase& db) {
  // The set is ordered, so callers read the highest version from rbegin().
  std::set<int> versions;
  for (const auto& row : db.query({"SELECT version FROM schema_migrations", {}}, {Slot::Integer}))
    versions.insert(static_cast<int>(row.front().integer));
  return versions;
}

// A SQLite transaction that holds the write lock from its start; rolled back unless committed.
class ImmediateTransaction {
 public:
  // If BEGIN fails the constructor throws and the destructor never runs, so no ROLLBACK is sent
  // for a transaction that didn't start.
  explicit ImmediateTransaction(SessionDatabase& db) : db_(db) { db_.execute({"BEGIN IMMEDIATE", {}}); }
  ~ImmediateTransaction() {
    if (committed_) return;
    try {
      db_.execute({"ROLLBACK", {}});
    } catch (const StoreError&) {
      // SQLite has already rolled back after some failures.
    }
  }
  ImmediateTransaction(const ImmediateTransaction&) = delete;
  ImmediateTransaction& operator=(const ImmediateTransaction&) = delete;
  void commit() {
    db_.execute({"COMMIT", {}});
    // Set only after COMMIT succeeds, so a failed commit still ends in the destructor's ROLLBACK.
    committed_ = true;
  }

 private:
  SessionDatabase& db_;
  bool committed_ = false;
};

}  // namespace

Store::Store(const StoreOptions& options)
    : Repositories(nullptr),
      pool_(std::make_unique<ConnectionPool>(parse_database_url(options.database_url), options.pool_size)) {
  // The base class is initialised before pool_ exists, so it starts with null and gets the pool
  // here.
  db_ = pool_.get();
}

// Defined here because the header only forward-declares ConnectionPool, and unique_ptr needs the
// complete type to delete it.
Store::~Store() = default;

Dialect Store::dialect() const {
  return pool_->dialect();
}

const std::string& Store::display_url() const {
  return pool_->target().display;
}

int Store::migrate() {
  ConnectionPool::Lease lease(*pool_);
  SessionDatabase& db = lease.database();
  lock_migrations(db);
  int applied = 0;
  try {
    db.execute(
        {"CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER NOT NULL PRIMARY KEY, "
         "name VARCHAR(255) NOT NULL, applied_at BIGINT NOT NULL)",
         {}});
    // Read after the lock is taken, so a process that had to wait sees what the previous holder
    // applied.
    const auto done = applied_versions(db);
    const auto flavor = db.dialect() == Dialect::MySql ? mysql_flavor(db) : MySqlFlavor::MariaDb;
    const auto all = migrations_for(db.dialect(), flavor);
    // Takes the last migration as the highest, so the list must be in ascending order. With 5
    // applied and a list ending at 4, it throws before changing anything further.
    if (!done.empty() && !all.empty() && *done.rbegin() > all.back().version)
      throw StoreError("the database schema (version " + std::to_string(*done.rbegin()) +
                       ") is newer than this server knows; upgrade the server");
    for (const auto& migration : all) {
      // Tests each version, not just the maximum: with 1 and 3 applied, 2 still runs.
      if (done.count(migration.version)) continue;
      // MySQL commits each schema change on its own; the others undo a failed migration whole.
      soci::transaction transaction(db.session());
      for (const auto& sql : migration.statements) db.execute({sql, {}});
      // Recorded in the same transaction as its statements, so where schema changes can be rolled
      // back, a failed migration leaves no row and runs again next time.
      db.execute({"INSERT INTO schema_migrations (version, name, applied_at) VALUES (:p0, :p1, :p2)",
                  {std::int64_t{migration.version}, migration.name, to_ms(now())}});
      transaction.commit();
      ++applied;
    }
  } catch (...) {
    // By now unwinding has destroyed the open transaction, so its rollback comes before the lock
    // is released.
    unlock_migrations(db);
    throw;
  }
  unlock_migrations(db);
  return applied;
}

int Store::schema_version() {
  ConnectionPool::Lease lease(*pool_);
  SessionDatabase& db = lease.database();
  try {
    const auto versions = applied_versions(db);
    // The highest version, not the count: 1, 2 and 5 applied gives 5.
    return versions.empty() ? 0 : *versions.rbegin();
  } catch (const StoreError&) {
    return 0;  // no schema_migrations table yet
  }
}

void Store::ping() {
  pool_->query({"SELECT 1", {}}, {Slot::Integer});
}

void Store::transaction(const std::function<void(Repositories&)>& work, TransactionMode mode) {
  // Declared before the transaction objects and so destroyed after them: a rollback still has its
  // connection.
  ConnectionPool::Lease lease(*pool_);
  SessionDatabase& db = lease.database();
  std::unique_ptr<soci::transaction> deferred;
  std::unique_ptr<ImmediateTransaction> immediate;
  try {
    if (mode == TransactionMode::Locking && db.dialect() == Dialect::Sqlite) {
      immediate = std::make_unique<ImmediateTransaction>(db);
    } else {
      // Also serves Locking on the other dialects, where row locks come from find_for_update.
      deferred = std::make_unique<soci::transaction>(db.session());
    }
  } catch (const std::exception& e) {
    throw StoreError(std::string("cannot begin a transaction: ") + e.what());
  }
  Repositories scoped(&db);
  // Outside both try blocks, so an exception from the work reaches the caller unchanged while the
  // transaction object rolls back.
  work(scoped);
  try {
    if (immediate) {
      immediate->commit();
    } else {
      deferred->commit();
    }
  } catch (const std::exception& e) {
    throw StoreError(std::string("cannot commit: ") + e.what());
  }
}

}  // namespace tavrel::model
