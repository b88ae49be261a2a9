#pragma once
// The database's tables and every SQL text the program issues. A query text is a fixed prefix
// followed by a number; the number is bound as a parameter, never pasted into the text.

#include <QString>

namespace tav::sql {

inline constexpr const char* database_file = "velkari.tk";
inline constexpr const char* encrypted_database_file = "velkari.tk_sal";
inline constexpr const char* connection_text_prefix =
    "provider=microsoft.jet.oledb.4.0;data source = ";

inline constexpr const char* targets_of_category = "select * from tavoite where kategoria = ";
inline constexpr const char* tools_of_target = "select * from keino where numero = ";
inline constexpr const char* no_tools = "select * from keino where numero = ";
inline constexpr int no_target_number = 999999;
inline constexpr const char* period_of_target = "select * from tark_vali2 where tav_nro = ";
inline constexpr const char* actions_of_target = "select * from toiminta2 where tav_nro = ";

// Search criteria for RecordSet::find.
inline constexpr const char* target_number_is = "tav_numero = ";
inline constexpr const char* action_target_is = "tav_nro = ";

// Marks a SQLite file as this program's database (PRAGMA application_id).
inline constexpr int application_id = 0x54415652; // "TAVR"

// Statements that create an empty database.
const char* create_schema();

} // namespace tav::sql
