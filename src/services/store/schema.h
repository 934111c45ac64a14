#pragma once

#include <array>
#include <cstdint>

#include "services/store/sqlite.h"

namespace quorvane {

// The schema's history: MIGRATIONS[i] takes a store from version i to version i + 1. A new
// version appends a step; a released step is never changed.
extern const std::array<const char*, 2> MIGRATIONS;

// Makes `db` a store at the newest version: creates it in an empty file, migrates an older
// one, and refuses (StoreError, file untouched) one that is not a store of this program, is
// damaged or is newer. Then sets WAL journaling and foreign keys.
void prepare_store(SqliteDatabase& db, std::int32_t application_id);

}  // namespace quorvane
