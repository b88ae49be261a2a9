/*
 * Supplies the statements that build an empty database. They set the file's application id and
 * user version, then create four tables, each with an index on the column that the matching query
 * prefix in db/schema.h filters by. tavoite and keino have their own autoincrement keys.
 * tark_vali2 and toiminta2 declare no key column, so their rows are told apart only by rowid.
 */
#include "db/schema.h"

namespace tav::sql {

const char* create_schema() {
    return R"sql(
PRAGMA application_id = 1413568082;
PRAGMA user_version = 1;
CREATE TABLE tavoite (
    tav_numero INTEGER PRIMARY KEY AUTOINCREMENT,
    kategoria  INTEGER NOT NULL DEFAULT 0,
    nimi       TEXT NOT NULL DEFAULT '',
    teksti     TEXT NOT NULL DEFAULT '',
    teksti2    TEXT NOT NULL DEFAULT ''
);
CREATE INDEX tavoite_kategoria ON tavoite (kategoria);
CREATE TABLE keino (
    kei_numero INTEGER PRIMARY KEY AUTOINCREMENT,
    numero     INTEGER NOT NULL DEFAULT 0,
    kategoria  INTEGER NOT NULL DEFAULT 0,
    nimi       TEXT NOT NULL DEFAULT '',
    teksti     TEXT NOT NULL DEFAULT ''
);
CREATE INDEX keino_numero ON keino (numero);
CREATE TABLE tark_vali2 (
    tav_nro  INTEGER NOT NULL DEFAULT 0,
    alk_aika DATE,
    kesto    INTEGER NOT NULL DEFAULT 0,
    kesto_c  INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX tark_vali2_tav_nro ON tark_vali2 (tav_nro);
CREATE TABLE toiminta2 (
    tav_nro  INTEGER NOT NULL DEFAULT 0,
    nimi     TEXT NOT NULL DEFAULT '',
    alk_aika DATE,
    kesto    INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX toiminta2_tav_nro ON toiminta2 (tav_nro);
)sql";
}

static_assert(application_id == 1413568082, "keep the PRAGMA in create_schema in step");

} // namespace tav::sql
