#pragma once
// The record manager's workstation settings as a list of lines (name, value, highlight), read
// from the engine's settings key in the registry. The highlight marks the values that differ
// from what the program needs: the same values StartBtrieve checks and repairs.
#include <QString>
#include <vector>

struct tKeyInfo {
  QString Name;
  QString Value;
  bool Highlight = false;
};

using tKeyInfoList = std::vector<tKeyInfo>;

// Clears `lines` and reads the settings key (local machine, read-only; nothing is ever
// written). Without `allKeys` the five values StartBtrieve checks, in a fixed order; with it
// every value of the key in stored order. Raises on a missing key, a key that cannot be
// opened, a value of the wrong type and on any registry error; `lines` then holds what was
// read so far.
void FillKeys(tKeyInfoList& lines, bool allKeys);
