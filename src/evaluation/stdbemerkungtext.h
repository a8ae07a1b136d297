#pragma once
// The standard remark of a sequence text, read from the open remark file "bemerk.dat".
#include <QString>
#include <cstdint>

class tAblauftext;

// Text is cleared; then, when `failed` is 0 (the remark file is open), the remark under the
// key of the sequence text's code key is read with the record manager's error reports off
// and its text returned. A missing or unreadable remark leaves the text empty. A nil
// sequence text raises "Ungültige Ablauftextinstanz." (routine "BelegeFreieListen").
void GetStdBemerkungText(const tAblauftext* ablauftext, void* remarkFile, uint8_t failed, QString& text);
