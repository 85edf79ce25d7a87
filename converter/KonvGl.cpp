/*
 * Holds two globals: a column count starting at 2, and an owning pointer that is null until
 * assigned.
 */
#include "KonvGl.h"

int ColumnCount = 2;
std::unique_ptr<TStringList> FieldNames;
