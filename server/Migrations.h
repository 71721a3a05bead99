#pragma once
// The store's schema, one numbered step after another. A database remembers the last
// step it took (schema_version); opening it takes the steps it has not, each in a
// transaction of its own, so that several servers starting at once take each step
// once.
#include "server/Sql.h"

// The steps this program knows.
int64_t LatestSchemaVersion();
// Brings the database to the latest version and returns the version it had. A
// database newer than this program is refused (ESqlError).
int64_t Migrate(TSqlConnection& db);
