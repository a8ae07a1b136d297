#pragma once
// Pieces shared by the preview windows: their tool buttons, the grey scroll box that holds the
// paper sheet, the sheet's placement and painting, the checks of the zoom and page edits, the
// scroll keys and the re-centring after a maximised window is restored.
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>

class QDialog;
class QIcon;
class QLineEdit;
class QPainter;
class QScrollArea;
class QToolButton;
class QWidget;
class tExtendedPrinter;
class tPrinting;
class tPrintingContainer;

namespace preview {

// A small printer: a paper sheet above a printer body.
QIcon PrinterIcon();

// A flat tool button without focus, named for the tests and the layout.
QToolButton* NewToolButton(QWidget* parent, const char* name, const QString& glyph);

// The scroll box on a grey ground, its content widget and the paint box (the sheet) in it.
struct tSheetArea {
  QScrollArea* scrollBox = nullptr;
  QWidget* content = nullptr;
  QWidget* paintBox = nullptr;
};
// Builds the area inside `owner`; the paint box paints through `paint`. The owner receives the
// viewport's events through its event filter.
tSheetArea NewSheetArea(QWidget* owner, std::function<void(QPainter&)> paint);

// The screen's logical resolution (96 without a screen).
int ScreenPpi(const QWidget* widget);

// The scroll range is the sheet + 10; a viewport larger than that centres the sheet.
void CenterSheet(const tSheetArea& area);
void ScrollHome(const tSheetArea& area);

// The printed page inside the sheet: at the user's margins with the printable area's size in
// margin mode 1, else inside the physical offsets. `px` turns 1/10 mm into sheet pixels.
QRect PageRect(const tExtendedPrinter& printer, QSize sheet, const std::function<int(int32_t)>& px);

// Paints the white sheet with its shadow and the container's page into `pageRect`; a drawing
// error is shown as a message.
void PaintSheet(QPainter& painter, QSize sheet, tPrintingContainer* container, int32_t page, QRect pageRect,
                double dpi);

// The zoom or page number typed into an edit. Anything but a number, or a value outside its
// range (zoom 10..500, pages 1..total), puts `current` back into the edit, shows the message
// and gives false.
bool ReadZoomEdit(QLineEdit* edit, int current, int& value);
bool ReadPageEdit(QLineEdit* edit, int current, int total, int& value);

// Arrow keys scroll the sheet by 15 pixels; false for any other key.
bool ScrollKey(const tSheetArea& area, int key);

// After a maximised window is restored it is centred on its screen.
void RecentreAfterRestore(QDialog* dialog, bool& wasMaximized);

// The frame of a preview: a nil container raises "Ungültige Druckobjektinstanz."
// (PrintingPreview), a container without pages shows text 383, and a failure of the dialog is
// shown as "Fehler bei der Anzeige des Dialogs (Druckvorschau)." + CR + message. `show` makes
// and runs the dialog; the answer is whether the container was printed.
bool RunPreview(tPrintingContainer* container, const std::function<void()>& show);

// Previews one document in `container` (empty, made by the caller) through `preview`; the
// document stays with its owner however the preview ends. A nil document raises as above.
bool PreviewDocument(tPrintingContainer& container, tPrinting* printing,
                     const std::function<void(tPrintingContainer*)>& preview);

}  // namespace preview
