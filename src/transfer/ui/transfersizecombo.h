#pragma once
// The combo box of transfer block sizes: "4090 Byte", "2048 Byte", "1024 Byte", "512 Byte",
// "256 Byte", each entry carrying its size as item data. A missing box raises EDevException.

class QComboBox;

void FillCBoxTransferSize(QComboBox* box);
// The selected entry's size; 4090 when nothing is selected.
int GetCBoxTransferSize(QComboBox* box);
// Selects the first entry of that size, else the first entry.
void SetCBoxTransferSize(QComboBox* box, int size);
