#pragma once
// Every row of every table of a database as one text, to show that a call changed nothing.

#include <string>

#include "sqlite.hpp"

namespace tessavol::testing {

// Each table by name, its rows in a fixed order, each value with its storage class and bytes
// (so a NUL inside a text or a changed type shows). A read failure is part of the text.
std::string dump_tables(sqlite::Connection& conn);

}  // namespace tessavol::testing
