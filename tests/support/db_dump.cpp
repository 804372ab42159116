/*
 * Produces the comparison text by reading the user tables from sqlite_master and then building a
 * query per table that renders each row as one string. Those strings are sorted, so the engine's
 * row order has no effect on the result.
 */
#include "support/db_dump.hpp"

#include <algorithm>
#include <vector>

namespace tessavol::testing {
namespace {

// Double-quotes an identifier and doubles any quote inside it, so a"b becomes "a""b".
std::string quoted(const std::string& name) {
  std::string out = "\"";
  for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// "SELECT typeof(a) || ':' || hex(a) || '|' || ... FROM t": one text per row.
std::string row_text_sql(sqlite::Connection& conn, const std::string& table) {
  auto columns = conn.query(
      "SELECT name FROM pragma_table_info(?1) ORDER BY cid",
      [](const sqlite::Row& row) { return row.get<std::string>(0); }, table);
  std::string select;
  for (const auto& column : columns.value_or(std::vector<std::string>{})) {
    if (!select.empty()) select += " || '|' || ";
    select += "typeof(" + quoted(column) + ") || ':' || hex(" + quoted(column) + ")";
  }
  // With no columns the SELECT list would be empty; '' gives one empty string per row instead.
  if (select.empty()) select = "''";
  return "SELECT " + select + " FROM " + quoted(table);
}

}  // namespace

std::string dump_tables(sqlite::Connection& conn) {
  auto tables = conn.query(
      "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY "
      "name",
      [](const sqlite::Row& row) { return row.get<std::string>(0); });
  if (!tables) return "tables unreadable: " + tables.error().text;
  std::string out;
  for (const auto& table : *tables) {
    auto rows = conn.query(row_text_sql(conn, table),
                           [](const sqlite::Row& row) { return row.get<std::string>(0); });
    out += "== " + table + "\n";
    if (!rows) {
      out += "unreadable: " + rows.error().text + "\n";
      continue;
    }
    // Sorting fixes the row order within each table, since the query has no ORDER BY.
    std::ranges::sort(*rows);
    for (const auto& row : *rows) out += row + "\n";
  }
  return out;
}

}  // namespace tessavol::testing
