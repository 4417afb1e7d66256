#pragma once

#include <vector>

#include <QStringList>

#include "db/table.h"

/// Every table the program reads or writes, as its features declare them, in sql/schema.sql's order.
std::vector<TableDeclaration> ProgramTables();

/// The names of ProgramTables(): what the login looks for on the server.
QStringList ProgramTableNames();
