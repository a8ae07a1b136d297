/*
 * Converts a system field's text into a code-page buffer whose length fits in uint16_t.
 */
#include "base/fields/sysfeld.h"

#include "base/text/codepage.h"

void SetSysFeldText(uint16_t& len, QByteArray& buffer, const QString& text) {
  buffer = UnicodeToAnsi(text.isEmpty() ? QStringLiteral(" ") : text).left(65535);
  len = static_cast<uint16_t>(buffer.size());
}
