/*
 * Defines the reader interface's virtual destructor out of line, in one place.
 */
#include "TableReader.h"

TTableReader::~TTableReader() = default;
