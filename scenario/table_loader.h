// The definition tables (_cg, _bg, _stand, _music, _event, _variable,
// _define, _project, and _speaker: the speakers of the sound settings),
// copied from their files into the table CDB.
#pragma once

#include "framework/component/vela_types.h"
#include "scenario/load_notes.h"
#include "storage/cdb.h"

// Reads the nine tables in order into tables (a fresh tree). A missing
// table is skipped (noted); a header without a required column, a
// character without an STX file, or a CSV file with LF line ends only,
// stops the loading with E_FAIL (noted, with the file).
VelaResult VelaLoadTables(IGCDBNode* tables, VelaLoadNotes* notes);
