// The definition tables (_cg, _bg, _stand, _music, _event, _variable,
// _define, _project), copied from their files into the table CDB.
#pragma once

#include "framework/component/vela_types.h"
#include "storage/cdb.h"

// Reads the eight tables in order into tables (a fresh tree). A missing
// table is skipped; a header without a required column, or a character
// without an STX file, stops the loading with E_FAIL.
VelaResult VelaLoadTables(IGCDBNode* tables);
