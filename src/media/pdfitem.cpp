/*
 * Implements the PDF media item. Its factories build an item from a file or from another item, and
 * it stores its option word after the base fields. Its options either toggle bit 0 of that word or
 * open the view full screen, and InitPDFItemUnit registers the PDF extension with this class.
 */
#include "media/pdfitem.h"

#include "base/lang/messages.h"
#include "base/settings/tracelog.h"
#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"

tPDFItem::~tPDFItem() = default;

std::unique_ptr<tPDFItem> tPDFItem::CreateForFile(const QString& fileName) {
  std::unique_ptr<tPDFItem> p(new tPDFItem());
  p->InitForFile(fileName);
  return p;
}

std::unique_ptr<tPDFItem> tPDFItem::CreateFrom(const tMediaItem* source) {
  std::unique_ptr<tPDFItem> p(new tPDFItem());
  p->InitFrom(source);
  return p;
}

// Writes the option word after the base layout; Load must read the fields in the same order.
void tPDFItem::Store(tTVStream& s) const {
  tMediaItem::Store(s);
  s.WriteU16(Options);
}

void tPDFItem::Load(tTVStream& s) {
  tMediaItem::Load(s);
  Options = s.ReadU16();
}

// moFullScreen ignores value and only opens full screen; indexes other than the two handled here
// do nothing.
void tPDFItem::SetOption(int index, bool value) {
  if (index == moFullScreen) {
    ShowFullScreen();
  } else if (index == moToolbar) {
    // Bit 0 is the tool bar flag that GetOption reads; the other bits are kept as they are.
    Options = value ? (Options | 1) : (Options & ~1);
    if (tMediaItemView* view = ExistingView()) view->OptionsChanged();
    SetModified(true);
  }
}

void tPDFItem::AssignOptions(const tMediaItem* source) {
  if (source && source->HasOption(moToolbar)) SetOption(moToolbar, source->GetOption(moToolbar));
}

void tPDFItem::ShowFullScreen() {
  if (tMediaItemView* view = View()) view->ShowFullScreen();
}

void InitPDFItemUnit() {
  WriteLog(QStringLiteral("· JOX_PDFItem ..."), tracelog::kBegin, true);
  try {
    RegisterMediaFileType({"PDF"}, QStringLiteral("Adobe Acrobat Document"), MediaClassOf<tPDFItem>());
  } catch (const Exception& e) {
    ShowError(QStringLiteral("Fehler beim Registrieren der Dateiformate.\r\n") + e.Message());
  }
  WriteLog(QStringLiteral("· ... JOX_PDFItem"), tracelog::kEnd, true);
}
