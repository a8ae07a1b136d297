#pragma once
// Pages that print one long text over as many pages as it needs (the remarks pages): each
// page holds the position in the text where it begins, under a page header in a frame.
#include <QFont>
#include <QString>
#include <cstdint>

#include "printing/printingex.h"

class tBufferPage : public tPrintingPage {
 public:
  // `text` and `font` are not owned and must outlive the page.
  tBufferPage(tPrintingEx* owner, int32_t pageNo, const QString* text, qsizetype start, const QFont* font,
              QString subCaption, QString caption);
  void Draw() override;

  const QString* Text;
  qsizetype Start;
  const QFont* Font;
  QString SubCaption;
  QString Caption;
};

// The character height of a font for the recorder: its size in points x 3.5, truncated.
int32_t BufferPageCharHeight(const QFont& font);

// Inserts the pages the text needs into the document from `pageNo` on (at least one, also for
// an empty text); `pageNo` then stands after the last. A nil document or font raises.
void WriteBufferPageList(tPrintingEx* document, int32_t& pageNo, const QString* text, const QFont* font,
                         const QString& subCaption, const QString& caption);
