#pragma once
// The records whose deletion is under way on this thread. Deleting a record deletes the records
// of its children first, from inside its own deletion. Damaged lists can name records in a ring
// (A names B, B names A, or longer); following them would start a deletion that is already
// under way again, without end. Each deletion enters the chain while it runs; a record that is
// already in it ends the whole deletion with an error, and the database's transaction leaves
// every record as it was.
#include <cstdint>

#include "masterdata/kalk/kreisverweis.h"

class tLoeschkette {
 public:
  // Enters the record (numbers of 0 and below are not stored records and are not entered).
  // Raises EDevException naming the ring and Routine when the record is already in the chain.
  tLoeschkette(const tObjectDatenbank* Db, int32_t Nr, const char* Routine);

 private:
  tVerweiskette Kette;
};
