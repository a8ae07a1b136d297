/*
 * Builds the run-time field controls behind the entry kinds and wraps their widgets so that a
 * click or key first asks for edit mode. Seven kinds (Num, Str, Time, Date, Zeit, DateTime,
 * Addition) share tScreenMaskEntryCtrl, which ties an entry field to the host's popup menu,
 * validation, error and exit callbacks. Memo, check box, ZA box and media panel drive their own
 * widgets. For each kind, CreateControl makes the widget, InitControl checks the field and sets
 * font, colours, limits and geometry, and TransferControlData checks the value and data type
 * before handing it to a Transfer*Data routine. CreateScreenMaskFieldCtrl chooses the kind, and
 * the factory at the end serves every screen-mask object.
 */
#include "dataengine/ui/screenmaskfieldkinds.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionButton>
#include <QTextBlock>
#include <QTextCursor>

#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "base/stream/exceptions.h"
#include "dataengine/formroutines.h"
#include "dataengine/forms/datafieldattributes.h"
#include "dataengine/screenmask/screenmaskfield.h"
#include "dataengine/screenmask/screenmaskshapes.h"
#include "dataengine/ui/entrytransfers.h"
#include "dataengine/ui/screenmaskhost.h"
#include "platform/beep.h"

namespace {

// Forms the routine name given to the exceptions. For example, Routine("tCheckBoxEx", "Create")
// yields "tCheckBoxEx.Create".
QString Routine(const char* cls, const char* op) { return QString::fromLatin1(cls) + u'.' + QString::fromLatin1(op); }

// Raised by the wrapper constructors when they get no field control, so the routine is always the
// wrapper's Create.
[[noreturn]] void RaiseInvalidElement(const char* cls) {
  throw EDevException(QStringLiteral("Ungültiges Element."), Routine(cls, "Create"));
}

// A style whose text cursor has no width: the browse mode's entry field shows no caret.
class tNoCaretStyle : public QProxyStyle {
 public:
  // A zero cursor width makes an entry field draw no text cursor. Every other metric comes from
  // the base style, so the field otherwise looks unchanged.
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    if (metric == PM_TextCursorWidth) return 0;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

// Created once, on first use. Its parent is qApp, so the application deletes it. Entry fields in
// browse mode only point at it, and ApplyCaret and ReleaseControl set their style back to nullptr
// (the application style).
tNoCaretStyle& NoCaretStyle() {
  static tNoCaretStyle* style = [] {
    auto* s = new tNoCaretStyle;  // lives as long as the application
    s->setParent(qApp);
    return s;
  }();
  return *style;
}

// What the read-only and check-box windows answer to input: a beep, and the focus.
void RefuseInput(QWidget* w) {
  // Focus follows the beep, so a refused click or key still moves the focus to the field.
  platform::Beep();
  w->setFocus(Qt::OtherFocusReason);
}

// Gives 0 without a field or path, so every bit test on the mask fails and the callers fall back
// to their defaults.
uint32_t AttributeMask(const tScreenMaskField* field) {
  return field && field->FieldPath ? GetFieldAttributeMask(field->FieldPath.get()) : 0;
}

}  // namespace

// ---- tMediaPanelEx ----------------------------------------------------------------------------

tMediaPanelEx::tMediaPanelEx(tScreenMaskFieldCtrl* fieldCtrl)
    : TMediaPanel(fieldCtrl ? fieldCtrl->Host->HostWindow() : nullptr), FieldCtrl(fieldCtrl) {
  // The ternary above keeps the base construction from reaching through a null field control. The
  // throw then happens once the base exists.
  if (!fieldCtrl) RaiseInvalidElement("tMediaPanelEx");
}

void tMediaPanelEx::PopupMenuPopup() {
  // Opening the menu first tries edit mode. The menu is disabled and the base popup skipped when
  // the host refuses edit mode or the value holds an error.
  if (!FieldCtrl->Editing) FieldCtrl->BeginEdit();
  if (!FieldCtrl->Editing || (FieldCtrl->Value && FieldCtrl->Value->HasError())) {
    if (PopupMenu) PopupMenu->setEnabled(false);
    return;
  }
  if (PopupMenu) PopupMenu->setEnabled(true);
  TMediaPanel::PopupMenuPopup();
}

// ---- tCheckBoxEx ------------------------------------------------------------------------------

tCheckBoxEx::tCheckBoxEx(tScreenMaskFieldCtrl* fieldCtrl)
    : QCheckBox(fieldCtrl ? fieldCtrl->Host->HostWindow() : nullptr), FieldCtrl(fieldCtrl) {
  if (!fieldCtrl) RaiseInvalidElement("tCheckBoxEx");
}

void tCheckBoxEx::SetShowError(bool value) {
  // ShowError is stored as a byte, so it is compared with the bool's byte value. A repaint happens
  // only on a real change.
  if (ShowError == uint8_t(value)) return;
  ShowError = value;
  update();
}

bool tCheckBoxEx::event(QEvent* e) {
  // Handles key presses and left-button presses or double clicks. Other events, and right clicks,
  // go straight to QCheckBox.
  const QEvent::Type t = e->type();
  const bool mouse = (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick) &&
                     static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton;
  if (t == QEvent::KeyPress || mouse) {
    if (t == QEvent::KeyPress) {
      // Tab still moves on; everything else is the field's.
      const int key = static_cast<QKeyEvent*>(e)->key();
      // Tab and Backtab reach the base even when the box is read-only or shows an error, so focus
      // navigation keeps working.
      if (key == Qt::Key_Tab || key == Qt::Key_Backtab) return QCheckBox::event(e);
    }
    // A read-only box, or one showing an error, never toggles: the event is swallowed after a beep
    // and a focus change.
    if (ReadOnly || ShowError) {
      RefuseInput(this);
      e->accept();
      return true;
    }
    // Browse mode: the first click or key asks the host for edit mode. If the host refuses, the
    // event only moves the focus.
    if (!FieldCtrl->Editing) FieldCtrl->BeginEdit();
    if (!FieldCtrl->Editing) {
      setFocus(Qt::OtherFocusReason);
      e->accept();
      return true;
    }
    if (t == QEvent::KeyPress) {
      // In edit mode the key first passes through FieldKeyDown, and a key it sets to 0 is
      // swallowed. For example, Space (32) that comes back unchanged goes on to QCheckBox and
      // toggles the box.
      uint16_t key = VirtualKeyOf(static_cast<QKeyEvent*>(e));
      FieldCtrl->FieldKeyDown(key);
      if (key == 0) {
        e->accept();
        return true;
      }
    }
  }
  return QCheckBox::event(e);
}

// In the error state the caption is not drawn. Instead a 13-pixel-wide button panel as high as the
// widget (at least 13) shows a bold red "?". For a widget 20 pixels high the panel is QRect(0, 0,
// 13, 20).
void tCheckBoxEx::paintEvent(QPaintEvent* e) {
  if (!ShowError) {
    QCheckBox::paintEvent(e);
    return;
  }
  QPainter p(this);
  const int h = std::max(13, height());
  QStyleOptionButton opt;
  opt.initFrom(this);
  opt.rect = QRect(0, 0, 13, h);
  if (!isEnabled()) opt.state &= ~QStyle::State_Enabled;
  style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &opt, &p, this);
  QFont f = font();
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::red);
  p.drawText(opt.rect, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("?"));
}

// ---- tBreloxComboBoxEx ------------------------------------------------------------------------

tBreloxComboBoxEx::tBreloxComboBoxEx(tScreenMaskFieldCtrl* fieldCtrl)
    : tBreloxCustomComboBox(fieldCtrl ? fieldCtrl->Host->HostWindow() : nullptr), FieldCtrl(fieldCtrl) {
  if (!fieldCtrl) RaiseInvalidElement("tBreloxComboBoxEx");
}

void tBreloxComboBoxEx::SetShowError(bool value) {
  if (ShowError == uint8_t(value)) return;
  ShowError = value;
  update();
}

void tBreloxComboBoxEx::SetErrorText(const QString& value) {
  // A new error text repaints only while the error is shown. SetShowError repaints when it is
  // switched on.
  if (ErrorText == value) return;
  ErrorText = value;
  if (ShowError) update();
}

bool tBreloxComboBoxEx::event(QEvent* e) {
  const QEvent::Type t = e->type();
  if (t == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    // A read-only box refuses every key except Tab and Backtab. Without ReadOnly, keys go to the
    // base even in browse mode.
    if (ReadOnly && key != Qt::Key_Tab && key != Qt::Key_Backtab) {
      RefuseInput(this);
      e->accept();
      return true;
    }
  } else if ((t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick) &&
             static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
    // A left click on a read-only box beeps. Otherwise it asks for edit mode when not already
    // editing. In both refused cases the click only takes the focus, so the drop-down list does
    // not open.
    if (ReadOnly) {
      platform::Beep();
    } else if (!FieldCtrl->Editing) {
      FieldCtrl->BeginEdit();
    }
    if (ReadOnly || !FieldCtrl->Editing) {
      setFocus(Qt::OtherFocusReason);
      e->accept();
      return true;
    }
  }
  return tBreloxCustomComboBox::event(e);
}

// In the error state the whole box is filled with the base colour and ErrorText is drawn in red at
// the top left, inset 2 by 1 pixels, in place of the combo's own drawing.
void tBreloxComboBoxEx::paintEvent(QPaintEvent* e) {
  if (!ShowError) {
    tBreloxCustomComboBox::paintEvent(e);
    return;
  }
  QPainter p(this);
  const QRect r = rect();
  p.fillRect(r, palette().color(QPalette::Base));
  p.setPen(Qt::red);
  p.drawText(r.adjusted(2, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, ErrorText);
}

// ---- tScreenMaskEntryCtrl ------------------------------------------------------------------

void tScreenMaskEntryCtrl::PrepareEntry(tBreloxBaseEntryField* entry) {
  // Entry is kept so that ReleaseControl and the shared methods can reach the field later. The
  // context menu connection has the menu as its context, so it ends if the menu goes away.
  Entry = entry;
  if (Host->PopupMenu) {
    entry->setContextMenuPolicy(Qt::CustomContextMenu);
    QMenu* menu = Host->PopupMenu;
    QObject::connect(entry, &QWidget::customContextMenuRequested, menu,
                     [entry, menu](const QPoint& pos) { menu->popup(entry->mapToGlobal(pos)); });
  }
  // These callbacks capture this. ReleaseControl clears them before the control is freed.
  entry->OnUserValidation = [this](int& code) { Validate(code); };
  entry->OnError = [this](int code) {
    // Errors are reported by the host's controller when it has one, otherwise by a default
    // tEntryController made for this one call.
    if (Host->Controller) {
      Host->Controller->DoOnError(Entry, code);
    } else {
      tEntryController standard;
      standard.DoOnError(Entry, code);
    }
  };
  // Focus loss is reported through AfterExit, so HookEvents below is told not to report it.
  // FieldExit then runs after the entry field's own validation.
  entry->AfterExit = [this] { FieldExit(); };
  HookEvents(entry, true, false);
  entry->show();
}

// Undoes PrepareEntry: it drops every context-menu connection of the entry, clears the three
// callbacks and returns the entry to the application style, since it may still use the no-caret
// style.
void tScreenMaskEntryCtrl::ReleaseControl() {
  UnhookEvents();
  if (!Entry) return;
  QObject::disconnect(Entry, &QWidget::customContextMenuRequested, nullptr, nullptr);
  Entry->setContextMenuPolicy(Qt::DefaultContextMenu);
  Entry->OnUserValidation = nullptr;
  Entry->OnError = nullptr;
  Entry->AfterExit = nullptr;
  Entry->setStyle(nullptr);
}

// With resolve true the path must also pass IsOk(). The time and date kinds pass false and only
// need a path.
void tScreenMaskEntryCtrl::CheckField(const QString& routine, bool resolve) const {
  if (!Field || !Field->FieldPath || (resolve && !Field->FieldPath->IsOk()))
    throw EDevException(QStringLiteral("Ungültiges Datenfeld."), routine);
}

void tScreenMaskEntryCtrl::CheckValue(tDataValue* value, const QString& routine) const {
  if (!value) throw EDevException(QStringLiteral("Ungültiges Datenwert-Objekt."), routine);
}

void tScreenMaskEntryCtrl::InitCommon(bool maxLengthEx, bool zeroDisplay) {
  // Disabled colours, then the field's font.
  QPalette p = Entry->palette();
  // Disabled fields use the application's button colour as background and its active window-text
  // colour for text. Enabled text uses the field's stored colour.
  const QPalette& app = QApplication::palette();
  p.setColor(QPalette::Disabled, QPalette::Base, app.color(QPalette::Button));
  p.setColor(QPalette::Disabled, QPalette::Text, app.color(QPalette::Active, QPalette::WindowText));
  p.setColor(QPalette::Active, QPalette::Text, MaskQColor(uint32_t(Field->FontColor)));
  p.setColor(QPalette::Inactive, QPalette::Text, MaskQColor(uint32_t(Field->FontColor)));
  Entry->setPalette(p);
  Entry->setFont(MaskFont(Field->FontName, Field->FontSize, Field->FontStyle));
  // Only HorzAlign 2 right-aligns an entry field. 0, 1 and any other value leave it left-aligned.
  SetEntryFieldRightAlign(Entry, Field->HorzAlign == 2);
  const tDataFieldAttributes* a = Field->Attributes.get();
  // A dtChar field always allows one character. Other types take the attribute width, or 0 without
  // attributes.
  const int width = Field->GetDataType() == dtChar ? 1 : (a ? a->Width : 0);
  // With maxLengthEx the width goes to SetMaxLengthEx of the two field classes that have it; other
  // classes are left untouched. Otherwise setMaxLength is called only for a positive width, so 0
  // keeps the entry's default limit.
  if (maxLengthEx) {
    if (auto* simple = dynamic_cast<TBreloxSimpleField*>(Entry.data()))
      simple->SetMaxLengthEx(width);
    else if (auto* unit = dynamic_cast<tBreloxUnitNumberField*>(Entry.data()))
      unit->SetMaxLengthEx(width);
  } else if (width > 0) {
    Entry->setMaxLength(width);
  }
  SetEntryFieldReadOnly(Entry, a && a->ReadOnly);
  // Bounds is normalised, so width and height are never negative. For example, bounds 10,20,110,41
  // give a 100 by 21 field at 10,20.
  Entry->setGeometry(Bounds.Left, Bounds.Top, Bounds.Right - Bounds.Left, Bounds.Bottom - Bounds.Top);
  if (zeroDisplay) {
    // Zeros are hidden until modified only when the field's attribute mask offers ShowZero and the
    // attributes turn it off. Every other case shows zeros.
    const bool hide = (AttributeMask(Field) & fieldattr::ShowZero) && a && !a->ShowZero;
    Entry->ZeroDisplay = hide ? zdHideUntilModified : zdShow;
  }
  // Clears the modified flag after setup, so a new control starts unmodified.
  SetModified(false);
}

void tScreenMaskEntryCtrl::TransferData(bool toControl) {
  // Toward the control, the read-only state then follows the shown value. The field is disabled
  // when Value is missing or not assigned. Toward Value, only the content is copied.
  TransferControlData(Value.get(), toControl);
  if (!toControl) return;
  SetEntryFieldReadOnly(Entry, ValueReadOnly());
  SetEnabled(Value && Value->Assigned);
}

bool tScreenMaskEntryCtrl::GetModified() const { return Entry && Entry->isModified(); }
void tScreenMaskEntryCtrl::SetModified(bool value) {
  if (Entry) Entry->setModified(value);
}
bool tScreenMaskEntryCtrl::IsValid() const { return Entry && !Entry->ErrorState; }
bool tScreenMaskEntryCtrl::IsReadOnly() const { return Entry && Entry->isReadOnly(); }
// Compares with the text saved when browse mode began in ApplyCaret. Undo goes back to that same
// text.
bool tScreenMaskEntryCtrl::CanUndo() const { return Entry && Entry->text() != saved_; }
bool tScreenMaskEntryCtrl::HasText() const { return Entry && !Entry->text().isEmpty(); }
bool tScreenMaskEntryCtrl::HasSelection() const { return Entry && Entry->selectedText().size() > 0; }

void tScreenMaskEntryCtrl::SetColor(const QColor& color) {
  QPalette p = Entry->palette();
  p.setColor(QPalette::Active, QPalette::Base, color);
  p.setColor(QPalette::Inactive, QPalette::Base, color);
  Entry->setPalette(p);
}

void tScreenMaskEntryCtrl::SetFontColor(const QColor& color) {
  QPalette p = Entry->palette();
  // In edit mode, selected text uses the system's highlighted-text colour. In browse mode it keeps
  // the given font colour.
  const QColor highlighted = Editing ? QApplication::palette().color(QPalette::HighlightedText) : color;
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(g, QPalette::Text, color);
    p.setColor(g, QPalette::HighlightedText, highlighted);
  }
  Entry->setPalette(p);
}

// The same style bits as MaskFont. For example, style 5 gives bold and underlined.
void tScreenMaskEntryCtrl::SetFontStyle(uint8_t style) {
  QFont f = Entry->font();
  f.setBold(style & 1);
  f.setItalic(style & 2);
  f.setUnderline(style & 4);
  f.setStrikeOut(style & 8);
  Entry->setFont(f);
}

void tScreenMaskEntryCtrl::SelectText() {
  if (Entry) Entry->selectAll();
}
void tScreenMaskEntryCtrl::DeselectText() {
  if (Entry) Entry->deselect();
}

void tScreenMaskEntryCtrl::SetErrorDisplay(const QString& text, bool show) {
  Entry->SetShowError(show);
  Entry->SetError(text);
}

void tScreenMaskEntryCtrl::Undo() {
  if (!Entry) return;
  // The text the field had when it took the focus.
  Entry->setText(saved_);
  Entry->setModified(false);
}
void tScreenMaskEntryCtrl::CutToClipboard() {
  if (Entry) Entry->cut();
}
void tScreenMaskEntryCtrl::CopyToClipboard() {
  if (Entry) Entry->copy();
}
void tScreenMaskEntryCtrl::PasteFromClipboard() {
  if (Entry) Entry->paste();
}
void tScreenMaskEntryCtrl::ClearSelection() {
  if (Entry) Entry->del();
}

// Showing the caret returns the application style. Hiding it first saves the current text and then
// switches to the zero-width-cursor style.
void tScreenMaskEntryCtrl::ApplyCaret(bool visible) {
  if (!Entry) return;
  if (visible) {
    Entry->setStyle(nullptr);
  } else {
    saved_ = Entry->text();  // the browse mode starts here: Escape goes back to this text
    Entry->setStyle(&NoCaretStyle());
  }
}

// ---- the entry kinds ---------------------------------------------------------------------------

void tScreenMaskNumCtrl::CreateControl() { PrepareEntry(new TBreloxSimpleField(Host->HostWindow())); }

void tScreenMaskNumCtrl::InitControl() {
  // The path must resolve, because the numeric type chosen below is read from the field's data
  // type.
  CheckField(QStringLiteral("tScreenNumEditCtrl.InitControl"), true);
  const uint8_t type = Field->GetDataType();
  tSimpleDataType st;
  // Each numeric data type maps to one simple-field type. Any other type raises, so a field of the
  // wrong kind never gets a numeric entry field.
  switch (type) {
    case dtByte: st = sftByte; break;
    case dtWord: st = sftWord; break;
    case dtInt16: st = sftInteger; break;
    case dtInt32: st = sftLongInt; break;
    case dtSingle: st = sftSingle; break;
    case dtDouble: st = sftDouble; break;
    case dtExtended: st = sftExtended; break;
    default:
      throw EDevException(QStringLiteral("Ungültiger Datenfeldtyp."), QStringLiteral("tScreenMaskNumCtrl.InitControl"));
  }
  Edit()->SetDataType(st);
  // Only floating types get decimal places: the attribute's value when the mask offers Decimals
  // and attributes exist, else 0. dtDouble additionally gets the picture char '#'.
  if (type == dtSingle || type == dtDouble || type == dtExtended) {
    const bool decimals = AttributeMask(Field) & fieldattr::Decimals;
    Edit()->SetDecimalPlacesEx(decimals && Field->Attributes ? Field->Attributes->Decimals : 0);
    if (type == dtDouble) Edit()->SetPictureChar(u'#');
  }
  InitCommon(true, true);
}

void tScreenMaskNumCtrl::TransferControlData(tDataValue* value, bool toControl) {
  const QString routine = QStringLiteral("tScreenMaskNumCtrl.TransferControlData");
  CheckValue(value, routine);
  const uint8_t type = Field->GetDataType();
  // The type is checked again on every transfer. A field whose type no longer belongs to the Num
  // kind raises instead of transferring.
  if (maskctrl::FieldKindOf(type) != maskctrl::tFieldKind::Num)
    throw EDevException(QStringLiteral("Ungültiger Datenfeldtyp."), routine);
  TransferNumData(Edit(), value, PathInList(), type, toControl);
}

void tScreenMaskStrCtrl::CreateControl() { PrepareEntry(new TBreloxSimpleField(Host->HostWindow())); }

void tScreenMaskStrCtrl::InitControl() {
  const QString routine = QStringLiteral("tScreenMaskStrCtrl.InitControl");
  CheckField(routine, true);
  if (maskctrl::FieldKindOf(Field->GetDataType()) != maskctrl::tFieldKind::Str)
    throw EDevException(QStringLiteral("Ungültiger Datenfeldtyp."), routine);
  Edit()->SetDataType(sftString);
  // Picture char '!' when the mask offers UpperCase and the attribute sets it, otherwise 'X'.
  const bool upper = (AttributeMask(Field) & fieldattr::UpperCase) && Field->Attributes && Field->Attributes->UpperCase;
  Edit()->SetPictureChar(upper ? u'!' : u'X');
  // Strings get no zero display, unlike the numeric kinds.
  InitCommon(true, false);
}

void tScreenMaskStrCtrl::TransferControlData(tDataValue* value, bool toControl) {
  const QString routine = QStringLiteral("tScreenMaskStrCtrl.TransferControlData");
  CheckValue(value, routine);
  const uint8_t type = Field->GetDataType();
  if (maskctrl::FieldKindOf(type) != maskctrl::tFieldKind::Str)
    throw EDevException(QStringLiteral("Ungültiger Datenfeldtyp."), routine);
  TransferStrData(Edit(), value, PathInList(), type, toControl);
}

void tScreenMaskStrCtrl::ShowCaret() {
  // After the base shows the caret, a repaint makes the field draw its cursor in the right place.
  tScreenMaskEntryCtrl::ShowCaret();
  if (Entry) Entry->update();  // the field places its cursor anew
}

void tScreenMaskTimeCtrl::CreateControl() { PrepareEntry(new TBreloxTimeField(Host->HostWindow())); }

void tScreenMaskTimeCtrl::InitControl() {
  // Only a path is needed here; the data type is checked on each transfer instead.
  CheckField(QStringLiteral("tScreenMaskTimeCtrl.InitControl"), false);
  InitCommon(false, false);
}

void tScreenMaskTimeCtrl::TransferControlData(tDataValue* value, bool toControl) {
  const QString routine = QStringLiteral("tScreenMaskTimeCtrl.TransferControlData");
  CheckValue(value, routine);
  if (Field->GetDataType() != dtUhrzeit) throw EDevException(QStringLiteral("Ungültiger Datenfeldtyp."), routine);
  TransferTimeData(Edit(), value, PathInList(), toControl);
}

void tScreenMaskDateCtrl::CreateControl() { PrepareEntry(new TBreloxDateField(Host->HostWindow())); }

void tScreenMaskDateCtrl::InitControl() {
  CheckField(QStringLiteral("tScreenMaskDateCtrl.InitControl"), false);
  InitCommon(false, true);
}

void tScreenMaskDateCtrl::TransferControlData(tDataValue* value, bool toControl) {
  const QString routine = QStringLiteral("tScreenMaskDateCtrl.TransferControlData");
  CheckValue(value, routine);
  if (Field->GetDataType() != dtDatum) throw EDevException(QStringLiteral("Ungültiger Datenfeldtyp."), routine);
  TransferDateData(Edit(), value, PathInList(), toControl);
}

void tScreenMaskZeitCtrl::CreateControl() { PrepareEntry(new TBreloxZeitField(Host->HostWindow())); }

void tScreenMaskZeitCtrl::InitControl() {
  CheckField(QStringLiteral("tScreenNumEditCtrl.InitControl"), true);
  const uint8_t type = Field->GetDataType();
  // Only dtZeit8 and dtZeit10 are accepted; each selects its own Zeit type.
  if (type == dtZeit8)
    Edit()->SetDataType(ztZeit8);
  else if (type == dtZeit10)
    Edit()->SetDataType(ztZeit10);
  else
    throw EDevException(QStringLiteral("Ungültiger Datenfeldtyp."), QStringLiteral("tScreenMaskZeitCtrl.InitControl"));
  const uint32_t mask = AttributeMask(Field);
  const tDataFieldAttributes* a = Field->Attributes.get();
  // Without the ZeitFormat bit or without attributes the format falls back to zfHM. Decimals fall
  // back to 0 in the same way.
  Edit()->SetZeitformat((mask & fieldattr::ZeitFormat) && a ? a->ZeitFormat : uint8_t(zfHM));
  Edit()->SetDecimalPlacesEx((mask & fieldattr::Decimals) && a ? a->Decimals : 0);
  InitCommon(true, true);
}

void tScreenMaskZeitCtrl::TransferControlData(tDataValue* value, bool toControl) {
  const QString routine = QStringLiteral("tScreenMaskZeitCtrl.TransferControlData");
  CheckValue(value, routine);
  const uint8_t type = Field->GetDataType();
  if (type != dtZeit8 && type != dtZeit10) throw EDevException(QStringLiteral("Ungültiger Datenfeldtyp."), routine);
  TransferZeitData(Edit(), value, PathInList(), type, toControl);
}

void tScreenMaskDateTimeCtrl::CreateControl() { PrepareEntry(new TBreloxSimpleField(Host->HostWindow())); }

void tScreenMaskDateTimeCtrl::InitControl() {
  // A date-time is edited as a plain string field; TransferDateTimeData handles the conversion
  // both ways.
  CheckField(QStringLiteral("tScreenMaskDateTimeCtrl.InitControl"), true);
  Edit()->SetDataType(sftString);
  InitCommon(false, false);
}

void tScreenMaskDateTimeCtrl::TransferControlData(tDataValue* value, bool toControl) {
  const QString routine = QStringLiteral("tScreenMaskDateTimeCtrl.TransferControlData");
  CheckValue(value, routine);
  if (Field->GetDataType() != dtDateTime) throw EDevException(QStringLiteral("Ungültiger Datenfeldtyp."), routine);
  TransferDateTimeData(Edit(), value, PathInList(), toControl);
}

void tScreenMaskDateTimeCtrl::ShowCaret() {
  tScreenMaskEntryCtrl::ShowCaret();
  if (Entry) Entry->update();
}

void tScreenMaskAdditionCtrl::CreateControl() { PrepareEntry(new TBreloxAdditionField(Host->HostWindow())); }

void tScreenMaskAdditionCtrl::InitControl() {
  const QString routine = QStringLiteral("tScreenMaskAdditionCtrl.InitControl");
  CheckField(routine, true);
  const uint8_t type = Field->GetDataType();
  if (type != dtAddition)
    throw EDevException::CreateFmt(QStringLiteral("Ungültiger Datenfeldtyp (%D)."), {int(type)}, routine);
  const uint32_t mask = AttributeMask(Field);
  const tDataFieldAttributes* a = Field->Attributes.get();
  // Without the AdditionFormat bit or attributes the format falls back to afAdditionPerCent.
  Edit()->SetAdditionFormat((mask & fieldattr::AdditionFormat) && a ? a->AdditionFormat : uint8_t(afAdditionPerCent));
  Edit()->SetDecimalPlacesEx((mask & fieldattr::Decimals) && a ? a->Decimals : 0);
  InitCommon(true, true);
}

void tScreenMaskAdditionCtrl::TransferControlData(tDataValue* value, bool toControl) {
  const QString routine = QStringLiteral("tScreenMaskAdditionCtrl.TransferControlData");
  CheckValue(value, routine);
  const uint8_t type = Field->GetDataType();
  if (type != dtAddition)
    throw EDevException::CreateFmt(QStringLiteral("Ungültiger Datenfeldtyp (%D)."), {int(type)}, routine);
  TransferAdditionData(Edit(), value, PathInList(), toControl);
}

// ---- memo ----------------------------------------------------------------------------------------

void tScreenMaskMemoCtrl::CreateControl() {
  Memo = new QTextEdit(Host->HostWindow());
  // Rich text is refused, so pasted text arrives as plain text.
  Memo->setAcceptRichText(false);
  if (Host->PopupMenu) {
    QTextEdit* memo = Memo;
    QMenu* menu = Host->PopupMenu;
    memo->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(memo, &QWidget::customContextMenuRequested, menu,
                     [memo, menu](const QPoint& pos) { menu->popup(memo->mapToGlobal(pos)); });
  }
  // Focus loss is hooked here because the memo has no AfterExit of its own, unlike the entry
  // fields.
  HookEvents(Memo, true, true);
  Memo->show();
}

// The memo's caret is hidden through its cursor width, so unlike the entry fields there is no
// style to restore.
void tScreenMaskMemoCtrl::ReleaseControl() {
  UnhookEvents();
  if (!Memo) return;
  QObject::disconnect(Memo, &QWidget::customContextMenuRequested, nullptr, nullptr);
  Memo->setContextMenuPolicy(Qt::DefaultContextMenu);
}

void tScreenMaskMemoCtrl::InitControl() {
  // The path must exist and resolve before any of the memo's settings are made.
  if (!Field || !Field->FieldPath || !Field->FieldPath->IsOk())
    throw EDevException(QStringLiteral("Ungültiges Datenfeld."), QStringLiteral("tScreenMaskMemoCtrl.InitControl"));
  Memo->setFont(MaskFont(Field->FontName, Field->FontSize, Field->FontStyle));
  QPalette p = Memo->palette();
  p.setColor(QPalette::Text, MaskQColor(uint32_t(Field->FontColor)));
  Memo->setPalette(p);
  Memo->setHorizontalScrollBarPolicy(Field->HorzScrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  Memo->setVerticalScrollBarPolicy(Field->VertScrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  // HorzAlign 1 centres and 2 right-aligns; every other value aligns left.
  alignment_ = Field->HorzAlign == 1 ? Qt::AlignHCenter : Field->HorzAlign == 2 ? Qt::AlignRight : Qt::AlignLeft;
  ApplyAlignment();
  Memo->setLineWrapMode(Field->WordWrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
  const int width = Field->Attributes ? Field->Attributes->Width : 0;
  if (width > 0) {
    // The memo's maximum length: text beyond it is cut as it is typed or pasted.
    QTextEdit* memo = Memo;
    // Cuts any text beyond the maximum length as soon as it changes. With width 5, pasting
    // "abcdefg" removes "fg". That removal fires textChanged again, but the length is then 5, so
    // the handler returns at once.
    QObject::connect(memo, &QTextEdit::textChanged, memo, [memo, width] {
      const QString t = memo->toPlainText();
      if (t.size() <= width) return;
      QTextCursor c(memo->document());
      c.setPosition(width);
      c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
      c.removeSelectedText();
    });
  }
  Memo->setReadOnly(Field->Attributes && Field->Attributes->ReadOnly);
  Memo->setGeometry(Bounds.Left, Bounds.Top, Bounds.Right - Bounds.Left, Bounds.Bottom - Bounds.Top);
  // Clears the memo document's modified flag after setup.
  SetModified(false);
}

void tScreenMaskMemoCtrl::ApplyAlignment() {
  // QTextEdit::setAlignment only affects the current paragraph, so every block is given the
  // alignment. The final call covers the paragraph being typed.
  for (QTextBlock b = Memo->document()->begin(); b.isValid(); b = b.next()) {
    QTextCursor c(b);
    QTextBlockFormat f = b.blockFormat();
    f.setAlignment(alignment_);
    c.setBlockFormat(f);
  }
  Memo->setAlignment(alignment_);
}

void tScreenMaskMemoCtrl::TransferControlData(tDataValue* value, bool toControl) {
  const QString routine = QStringLiteral("tScreenMaskMemoCtrl.TransferControlData");
  if (!value) throw EDevException(QStringLiteral("Ungültiges Datenwert-Objekt."), routine);
  if (Field->GetDataType() != dtFliesstext) throw EDevException(QStringLiteral("Ungültiger Datenfeldtyp."), routine);
  TransferFliesstextData(Memo.data(), value, PathInList(), toControl);
  if (toControl) {
    // Loading replaces the document's blocks, so the alignment is applied again. The modified flag
    // is then cleared, so the loaded text does not count as a change.
    ApplyAlignment();
    Memo->document()->setModified(false);
  }
}

void tScreenMaskMemoCtrl::TransferData(bool toControl) {
  TransferControlData(Value.get(), toControl);
  if (!toControl) return;
  // Same sequence as the entry fields' TransferData, using the memo's own read-only flag.
  Memo->setReadOnly(ValueReadOnly());
  SetEnabled(Value && Value->Assigned);
}

void tScreenMaskMemoCtrl::SetEnabled(bool value) {
  // A disabled memo also gets the button colour as background, matching the entry fields' disabled
  // Base colour from InitCommon.
  tScreenMaskFieldCtrl::SetEnabled(value);
  QPalette p = Memo->palette();
  p.setColor(QPalette::Base, QApplication::palette().color(value ? QPalette::Base : QPalette::Button));
  Memo->setPalette(p);
}

bool tScreenMaskMemoCtrl::IsReadOnly() const { return Memo && Memo->isReadOnly(); }
bool tScreenMaskMemoCtrl::GetModified() const { return Memo && Memo->document()->isModified(); }
void tScreenMaskMemoCtrl::SetModified(bool value) {
  if (Memo) Memo->document()->setModified(value);
}
bool tScreenMaskMemoCtrl::CanUndo() const { return Memo && Memo->document()->isUndoAvailable(); }
bool tScreenMaskMemoCtrl::HasText() const { return Memo && !Memo->toPlainText().isEmpty(); }
bool tScreenMaskMemoCtrl::HasSelection() const { return Memo && Memo->textCursor().hasSelection(); }
void tScreenMaskMemoCtrl::SelectText() {
  if (Memo) Memo->selectAll();
}
void tScreenMaskMemoCtrl::DeselectText() {
  if (!Memo) return;
  QTextCursor c = Memo->textCursor();
  c.clearSelection();
  Memo->setTextCursor(c);
}
void tScreenMaskMemoCtrl::SetErrorDisplay(const QString& text, bool show) {
  // Only show writes anything: the error text replaces the memo's content. With show false this
  // leaves the memo as it is.
  if (show) Memo->setPlainText(text);
}
void tScreenMaskMemoCtrl::Undo() {
  if (Memo) Memo->undo();
}
void tScreenMaskMemoCtrl::CutToClipboard() {
  if (Memo) Memo->cut();
}
void tScreenMaskMemoCtrl::CopyToClipboard() {
  if (Memo) Memo->copy();
}
void tScreenMaskMemoCtrl::PasteFromClipboard() {
  if (Memo) Memo->paste();
}
void tScreenMaskMemoCtrl::ClearSelection() {
  if (Memo) Memo->textCursor().removeSelectedText();
}
void tScreenMaskMemoCtrl::ApplyCaret(bool visible) {
  // A zero cursor width hides the caret without changing text or selection.
  if (Memo) Memo->setCursorWidth(visible ? 1 : 0);
}

// ---- check box -------------------------------------------------------------------------------------

void tScreenMaskCheckBoxCtrl::CreateControl() {
  CheckBox = new tCheckBoxEx(this);
  // A click goes to Click, which marks the change and may end the field at once.
  QObject::connect(CheckBox, &QCheckBox::clicked, CheckBox, [this] { Click(); });
  // Keys are not hooked, because tCheckBoxEx::event passes them to FieldKeyDown itself once edit
  // mode is set.
  HookEvents(CheckBox, false, true);
  CheckBox->show();
}

void tScreenMaskCheckBoxCtrl::ReleaseControl() {
  UnhookEvents();
  if (CheckBox) QObject::disconnect(CheckBox, &QCheckBox::clicked, nullptr, nullptr);
}

void tScreenMaskCheckBoxCtrl::Click() {
  Modified = 1;
  // In any UpdateMode other than 2, the host's DoFieldExit runs for this field right after the
  // click.
  if (Host->UpdateMode != 2) Host->DoFieldExit(this);
}

void tScreenMaskCheckBoxCtrl::InitControl() {
  // The check box needs only a path; it sets no font or colours.
  if (!Field || !Field->FieldPath)
    throw EDevException(QStringLiteral("Ungültiges Datenfeld."), QStringLiteral("tScreenMaskCheckBoxCtrl.InitControl"));
  CheckBox->setGeometry(Bounds.Left, Bounds.Top, Bounds.Right - Bounds.Left, Bounds.Bottom - Bounds.Top);
  // Enabled unless the field's attributes are read-only. TransferData later sets the enabled state
  // from the value.
  SetEnabled(!(Field->Attributes && Field->Attributes->ReadOnly));
  SetModified(false);
}

void tScreenMaskCheckBoxCtrl::TransferControlData(tDataValue* value, bool toControl) {
  const QString routine = QStringLiteral("tScreenMaskCheckBoxCtrl.TransferControlData");
  if (!value) throw EDevException(QStringLiteral("Ungültiges Datenwert-Objekt."), routine);
  if (Field->GetDataType() != dtBoolean) throw EDevException(QStringLiteral("Ungültiger Datenfeldtyp."), routine);
  TransferBooleanData(CheckBox.data(), value, PathInList(), toControl);
}

void tScreenMaskCheckBoxCtrl::TransferData(bool toControl) {
  TransferControlData(Value.get(), toControl);
  if (!toControl) return;
  // ReadOnly is the wrapper's flag, so the box stays focusable but refuses toggling in
  // tCheckBoxEx::event.
  CheckBox->ReadOnly = ValueReadOnly();
  SetEnabled(Value && Value->Assigned);
}

bool tScreenMaskCheckBoxCtrl::IsReadOnly() const { return CheckBox && CheckBox->ReadOnly; }

void tScreenMaskCheckBoxCtrl::SetErrorDisplay(const QString&, bool show) { CheckBox->SetShowError(show); }

void tScreenMaskCheckBoxCtrl::UpdateErrorDisplay() {
  // The error text is "#<code>!", for example "#12!" for code 12. The check box ignores it and
  // paints "?", so the tooltip carries the value's full error text.
  if (Value && Value->HasError()) {
    SetErrorDisplay(QStringLiteral("#%1!").arg(Value->GetErrorCode()), true);
    CheckBox->setToolTip(Value->GetErrorText());
  } else {
    SetErrorDisplay(QString(), false);
    CheckBox->setToolTip(QString());
  }
}

// ---- time-kind box ---------------------------------------------------------------------------

void tScreenMaskZABoxCtrl::CreateControl() {
  ComboBox = new tBreloxComboBoxEx(this);
  // Choosing an item marks the control modified. Unlike the check box, it does not end the field.
  QObject::connect(ComboBox, &QComboBox::activated, ComboBox, [this] { Modified = 1; });
  // Keys are hooked, because tBreloxComboBoxEx::event only filters them and never passes them on
  // to FieldKeyDown.
  HookEvents(ComboBox, true, true);
  ComboBox->show();
}

void tScreenMaskZABoxCtrl::ReleaseControl() {
  UnhookEvents();
  if (ComboBox) QObject::disconnect(ComboBox, &QComboBox::activated, nullptr, nullptr);
}

void tScreenMaskZABoxCtrl::InitControl() {
  if (!Field || !Field->FieldPath)
    throw EDevException(QStringLiteral("Ungültiges Datenfeld."), QStringLiteral("tScreenMaskZABoxCtrl.InitControl"));
  ComboBox->setFont(MaskFont(Field->FontName, Field->FontSize, Field->FontStyle));
  // Tab stops at 0 and 30 pixels set the columns of items that hold a tab.
  ComboBox->Tabs().AddTab(0, 0);
  ComboBox->Tabs().AddTab(30, 0);
  SetEnabled(!(Field->Attributes && Field->Attributes->ReadOnly));
  ComboBox->setGeometry(Bounds.Left, Bounds.Top, Bounds.Right - Bounds.Left, Bounds.Bottom - Bounds.Top);
  // The font and geometry are set before the list is filled, because the width loop below measures
  // with the combo's font and compares with its width.
  FillZAStrings(ComboBox.data(), Field->GetZeitartTyp(), true);
  // The drop-down list is as wide as its widest item.
  int widest = 0;
  const QFontMetrics fm(ComboBox->font());
  for (int i = 0; i < ComboBox->count(); ++i) {
    const QStringList parts = ComboBox->itemText(i).split(u'\t');
    // An item with a tab counts 30 pixels plus the width of its second part; otherwise its whole
    // text is measured. 8 pixels of margin are added. For example, a second part 50 pixels wide
    // needs 88 pixels.
    const int w = parts.size() > 1 ? 30 + fm.horizontalAdvance(parts.at(1)) : fm.horizontalAdvance(parts.at(0));
    widest = std::max(widest, w + 8);
  }
  // The list is never narrower than the combo box itself.
  ComboBox->view()->setMinimumWidth(std::max(widest, ComboBox->width()));
  SetModified(false);
}

void tScreenMaskZABoxCtrl::TransferControlData(tDataValue* value, bool toControl) {
  const QString routine = QStringLiteral("tScreenMaskZABoxCtrl.TransferControlData");
  if (!value) throw EDevException(QStringLiteral("Ungültiges Datenwert-Objekt."), routine);
  if (Field->GetDataType() != dtZeitart) throw EDevException(QStringLiteral("Ungültiger Datenfeldtyp."), routine);
  TransferZAData(ComboBox.data(), value, PathInList(), toControl);
}

void tScreenMaskZABoxCtrl::TransferData(bool toControl) {
  TransferControlData(Value.get(), toControl);
  if (!toControl) return;
  // Same sequence as the other kinds: the read-only flag from the shown value, then enabled only
  // for an assigned value.
  ComboBox->ReadOnly = ValueReadOnly();
  SetEnabled(Value && Value->Assigned);
}

void tScreenMaskZABoxCtrl::SetEnabled(bool value) {
  // A disabled box gets the button colour as background, like the memo.
  tScreenMaskFieldCtrl::SetEnabled(value);
  QPalette p = ComboBox->palette();
  p.setColor(QPalette::Base, QApplication::palette().color(value ? QPalette::Base : QPalette::Button));
  ComboBox->setPalette(p);
}

bool tScreenMaskZABoxCtrl::IsReadOnly() const { return ComboBox && ComboBox->ReadOnly; }

void tScreenMaskZABoxCtrl::SelectText() {
  // Only an editable combo box has a line edit. Without one, selecting and deselecting do nothing.
  if (ComboBox && ComboBox->lineEdit()) ComboBox->lineEdit()->selectAll();
}

void tScreenMaskZABoxCtrl::DeselectText() {
  if (ComboBox && ComboBox->lineEdit()) ComboBox->lineEdit()->deselect();
}

void tScreenMaskZABoxCtrl::SetErrorDisplay(const QString& text, bool show) {
  ComboBox->SetShowError(show);
  ComboBox->SetErrorText(text);
}

// ---- media panel --------------------------------------------------------------------------------------

void tScreenMaskMediaPanelCtrl::CreateControl() {
  Panel = new tMediaPanelEx(this);
  // No keys are hooked; only the double-click and focus events reach the handlers.
  HookEvents(Panel, false, true);
  Panel->show();
}

void tScreenMaskMediaPanelCtrl::ReleaseControl() { UnhookEvents(); }

void tScreenMaskMediaPanelCtrl::InitControl() {
  // Unlike the other kinds, no field or path is checked here; only geometry and the modified flag
  // are set.
  Panel->setGeometry(Bounds.Left, Bounds.Top, Bounds.Right - Bounds.Left, Bounds.Bottom - Bounds.Top);
  SetModified(false);
}

void tScreenMaskMediaPanelCtrl::TransferControlData(tDataValue* value, bool toControl) {
  const QString routine = QStringLiteral("tScreenMaskMediaPanelCtrl.TransferControlData");
  if (!value) throw EDevException(QStringLiteral("Ungültiges Datenwert-Objekt."), routine);
  if (Field->GetDataType() != dtMediaItems) throw EDevException(QStringLiteral("Ungültiger Datenfeldtyp."), routine);
  // Items are only ever loaded into the panel. A transfer toward the value passes the checks and
  // then copies nothing.
  if (toControl) TransferMediaItemsData(Panel.data(), value, PathInList(), true);
}

void tScreenMaskMediaPanelCtrl::TransferClassFieldData(bool toObject) {
  // Only loading from the object runs the shared transfer. Writing back to the object is skipped
  // for this kind.
  if (!toObject) tScreenMaskFieldCtrl::TransferClassFieldData(false);
}

void tScreenMaskMediaPanelCtrl::TransferData(bool toControl) {
  TransferControlData(Value.get(), toControl);
  if (!toControl) return;
  SetEnabled(Value && Value->Assigned);
  Panel->ReadOnly = ValueReadOnly();
}

bool tScreenMaskMediaPanelCtrl::GetModified() const { return Panel && Panel->GetModified(); }
void tScreenMaskMediaPanelCtrl::SetModified(bool value) {
  if (Panel) Panel->SetModified(value);
}

void tScreenMaskMediaPanelCtrl::SetFontColor(const QColor& color) {
  QPalette p = Panel->palette();
  // The panel's font colour is set through the WindowText role rather than Text.
  p.setColor(QPalette::WindowText, color);
  Panel->setPalette(p);
}

void tScreenMaskMediaPanelCtrl::SetErrorDisplay(const QString& text, bool show) {
  Panel->SetShowError(show);
  Panel->SetError(text);
}

void tScreenMaskMediaPanelCtrl::UpdateErrorDisplay() {
  // Same error display as the check box: the "#<code>!" text goes to the panel, and the error text
  // to the tooltip.
  if (Value && Value->HasError()) {
    SetErrorDisplay(QStringLiteral("#%1!").arg(Value->GetErrorCode()), true);
    Panel->setToolTip(Value->GetErrorText());
  } else {
    SetErrorDisplay(QString(), false);
    Panel->setToolTip(QString());
  }
}

// ---- creation -----------------------------------------------------------------------------------

namespace {
// InitControl runs only after Make has created, registered and handed the control to the host. An
// exception from InitControl therefore leaves the control with the host.
template <class T>
tScreenMaskFieldCtrl* MakeKind(tScreenMaskHost* host, tScreenMaskField* field) {
  auto ctrl = std::make_unique<T>(host, field, field->Bounds);
  T* raw = tScreenMaskControl::Make(std::move(ctrl));
  raw->InitControl();
  return raw;
}
}  // namespace

tScreenMaskFieldCtrl* CreateScreenMaskFieldCtrl(tScreenMaskHost* host, tScreenMaskField* field,
                                                maskctrl::tFieldKind kind) {
  using maskctrl::tFieldKind;
  // Each field kind maps to exactly one control class.
  switch (kind) {
    case tFieldKind::Num: return MakeKind<tScreenMaskNumCtrl>(host, field);
    case tFieldKind::Str: return MakeKind<tScreenMaskStrCtrl>(host, field);
    case tFieldKind::MediaPanel: return MakeKind<tScreenMaskMediaPanelCtrl>(host, field);
    case tFieldKind::CheckBox: return MakeKind<tScreenMaskCheckBoxCtrl>(host, field);
    case tFieldKind::Time: return MakeKind<tScreenMaskTimeCtrl>(host, field);
    case tFieldKind::Date: return MakeKind<tScreenMaskDateCtrl>(host, field);
    case tFieldKind::Zeit: return MakeKind<tScreenMaskZeitCtrl>(host, field);
    case tFieldKind::Memo: return MakeKind<tScreenMaskMemoCtrl>(host, field);
    case tFieldKind::ZABox: return MakeKind<tScreenMaskZABoxCtrl>(host, field);
    case tFieldKind::DateTime: return MakeKind<tScreenMaskDateTimeCtrl>(host, field);
    case tFieldKind::Addition: return MakeKind<tScreenMaskAdditionCtrl>(host, field);
    case tFieldKind::None: break;
  }
  // tFieldKind::None, or any unlisted value, makes no control and returns nullptr.
  return nullptr;
}

// ---- the factory the screen-mask objects call ----------------------------------------------------

namespace {
// Serves the screen-mask objects. Each method creates its control through Make and only then sets
// shape, text or picture, so those setters run on a control the host already holds.
class tScreenMaskControls : public tScreenMaskControlFactory {
 public:
  void CreateFrameControl(tScreenMaskHost* host, const platform::tRect& bounds, uint8_t shape) override {
    tScreenMaskControl::Make(std::make_unique<tScreenMaskFrameCtrl>(host, bounds))->SetShape(shape);
  }
  void CreateLabelControl(tScreenMaskHost* host, tScreenMaskText* text) override {
    tScreenMaskControl::Make(std::make_unique<tScreenMaskLabelCtrl>(host, text->Bounds))->SetText(text);
  }
  void CreateImageControl(tScreenMaskHost* host, tScreenMaskImage* image) override {
    tScreenMaskControl::Make(std::make_unique<tScreenMaskImageCtrl>(host, image->Bounds))->LoadImage(image);
  }
  void CreateFieldControl(tScreenMaskHost* host, tScreenMaskField* field, maskctrl::tFieldKind kind) override {
    CreateScreenMaskFieldCtrl(host, field, kind);
  }
};
}  // namespace

void InstallScreenMaskControls() {
  // A single static factory lives for the whole program. Further calls register the same instance
  // again.
  static tScreenMaskControls factory;
  SetScreenMaskControlFactory(&factory);
}
