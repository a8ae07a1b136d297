/*
 * Builds the controls of a screen mask on the host's window and runs the browse and edit cycle of
 * its field controls. Each control normalizes its bounds, lists itself in the host's Controls
 * through Register, and can pass its ownership to the host through HandToHost. Field controls also
 * list themselves in FieldControls and remove themselves from both lists when destroyed. Key,
 * mouse and focus events reach the field handlers through an installed event filter, which first
 * translates each key into a numeric code. Entering a field starts browse mode with highlight
 * colors. An edit key or a double click asks the host, through DoQueryEdit, whether editing may
 * begin. Leaving the field restores the data-value colors.
 */
#include "dataengine/ui/screenmaskcontrols.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "base/lang/messages.h"
#include "base/stream/exceptions.h"
#include "dataengine/formroutines.h"
#include "dataengine/screenmask/screenmaskfield.h"
#include "dataengine/screenmask/screenmaskshapes.h"
#include "dataengine/ui/screenmaskhost.h"
#include "media/imageenitem.h"
#include "media/mediaitem.h"
#include "media/ui/imageenviewer.h"
#include "platform/beep.h"

using platform::tRect;

// ---- helpers --------------------------------------------------------------------------------

uint16_t VirtualKeyOf(const QKeyEvent* event) {
  const int key = event->key();
  const bool keypad = event->modifiers() & Qt::KeypadModifier;
  // Top-row digits map to 48 plus the digit and keypad digits to 96 plus the digit. For example,
  // keypad 5 gives 101. Letters start at 65 and F1 at 112, so F3 gives 114.
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return uint16_t((keypad ? 96 : 48) + (key - Qt::Key_0));
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return uint16_t(65 + (key - Qt::Key_A));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return uint16_t(112 + (key - Qt::Key_F1));
  switch (key) {
    case Qt::Key_Space: return vk::Space;
    case Qt::Key_Backspace: return vk::Back;
    case Qt::Key_Tab: case Qt::Key_Backtab: return vk::Tab;
    case Qt::Key_Return: case Qt::Key_Enter: return vk::Return;
    case Qt::Key_Shift: return vk::Shift;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return vk::Escape;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return vk::Delete;
    // The German keyboard's letter keys outside A-Z are "OEM" keys, not edit keys.
    case Qt::Key_Adiaeresis: return 0xDE;
    case Qt::Key_Odiaeresis: return 0xC0;
    case Qt::Key_Udiaeresis: return 0xBA;
    case Qt::Key_ssharp: return 0xDB;
    case Qt::Key_Comma: return 0xBC;
    case Qt::Key_Minus: return 0xBD;
    case Qt::Key_Period: return 0xBE;
    // A real key not listed above gives 0xFF, so it still counts as a key but never as an edit
    // key. Only no key at all gives 0.
    default: return key == 0 || key == Qt::Key_unknown ? 0 : 0xFF;
  }
}

bool IsEditKey(uint16_t key) {
  // Digits match both the top row (the characters '0' to '9', 48 to 57) and the keypad (96 to
  // 105).
  return key == vk::Space || (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') ||
         (key >= 96 && key <= 105) || key == vk::F2;
}

tRect NormalizedBounds(const tRect& r) {
  tRect n = r;
  // Swaps corners so that Left is at most Right and Top is at most Bottom.
  if (n.Left > n.Right) std::swap(n.Left, n.Right);
  if (n.Top > n.Bottom) std::swap(n.Top, n.Bottom);
  return n;
}

// For example, with Top 10, Bottom 40 and h 14, centred gives 10 + (30 − 14 − 1) / 2 = 17 and
// bottom-aligned gives 40 − 14 − 2 = 24. Any other alignment gives Top.
int32_t LabelTop(const tRect& b, int32_t h, uint8_t vertAlign) {
  switch (vertAlign) {
    case 1: return b.Top + (b.Bottom - b.Top - h - 1) / 2;  // truncates toward zero
    case 2: return b.Bottom - h - 2;
    default: return b.Top;
  }
}

// The low byte is red, the next byte green and the third blue; the top byte is ignored. For
// example, 0x0000FF gives pure red.
QColor MaskQColor(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

QFont MaskFont(const QString& name, uint8_t size, uint8_t style) {
  QFont f(name);
  // Converts points to pixels at 96 per 72 and rounds, so size 9 gives 12 px and size 10 gives 13
  // px. Size 0 is raised to 1 px.
  f.setPixelSize(std::max(1, int(std::lround(size * 96.0 / 72.0))));
  // Style bits: 1 bold, 2 italic, 4 underline, 8 strike-out.
  f.setBold(style & 1);
  f.setItalic(style & 2);
  f.setUnderline(style & 4);
  f.setStrikeOut(style & 8);
  return f;
}

// ---- tScreenMaskControl ---------------------------------------------------------------------

tScreenMaskControl::tScreenMaskControl(tScreenMaskHost* host, const tRect& bounds) {
  // A null host throws before any member is set, so no control exists without a host.
  if (!host)
    throw EDevException(QStringLiteral("Ungültige Bildschirmmaske."), QStringLiteral("tScreenMaskControl.Create"));
  Host = host;
  Bounds = NormalizedBounds(bounds);
}

tScreenMaskControl::~tScreenMaskControl() {
  if (!Host) return;
  auto& list = Host->Controls;
  // Removes every entry of this control from the host's list. That list is only of non-owning
  // pointers.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void tScreenMaskControl::Register() { Host->Controls.push_back(this); }

void tScreenMaskControl::HandToHost(std::unique_ptr<tScreenMaskControl> self) { Host->Keep(std::move(self)); }

// ---- frame, label, picture -----------------------------------------------------------------

void tScreenMaskFrameCtrl::CreateControl() { Bevel = new QFrame(Host->HostWindow()); }

void tScreenMaskFrameCtrl::SetShape(uint8_t shape) {
  Shape = shape;
  switch (shape) {
    // Shape 0 is a panel and 1 a box, 2 and 3 horizontal lines, and every other value a vertical
    // line. All are drawn sunken.
    case 0: Bevel->setFrameShape(QFrame::Panel); break;
    case 1: Bevel->setFrameShape(QFrame::Box); break;
    case 2: case 3: Bevel->setFrameShape(QFrame::HLine); break;
    default: Bevel->setFrameShape(QFrame::VLine); break;
  }
  Bevel->setFrameShadow(QFrame::Sunken);  // lowered
  if (shape == 1) {
    // The box shape adjusts the stored Bounds itself, not only the widget geometry.
    Bounds.Right += 2;
    Bounds.Bottom -= 2;
  }
  int w = Bounds.Right - Bounds.Left;
  int h = Bounds.Bottom - Bounds.Top;
  // Lines keep their full length along one axis and are 3 px thick across it.
  if (shape == 2 || shape == 3) h = 3;
  if (shape == 4 || shape == 5) w = 3;
  Bevel->setGeometry(Bounds.Left, Bounds.Top, w, h);
  Bevel->show();
}

void tScreenMaskLabelCtrl::CreateControl() { Label = new QLabel(Host->HostWindow()); }

void tScreenMaskLabelCtrl::SetText(const tScreenMaskText* t) {
  Label->setText(t->Text);
  Label->setTextFormat(Qt::PlainText);
  Label->setAutoFillBackground(false);
  // The label is transparent, so whatever lies under it on the mask shows through.
  Label->setAttribute(Qt::WA_TranslucentBackground);
  const QFont font = MaskFont(t->FontName, t->FontSize, t->FontStyle);
  Label->setFont(font);
  QPalette p = Label->palette();
  p.setColor(QPalette::WindowText, MaskQColor(uint32_t(t->FontColor)));
  Label->setPalette(p);
  const Qt::Alignment horz = t->HorzAlign == 1 ? Qt::AlignHCenter : t->HorzAlign == 2 ? Qt::AlignRight : Qt::AlignLeft;
  Label->setAlignment(horz | Qt::AlignTop);
  // The height is that of "Xy" in the label's font, covering capital and descender height. Within
  // the bounds, LabelTop then applies the vertical alignment.
  const int h = QFontMetrics(font).boundingRect(QStringLiteral("Xy")).height();
  Label->setGeometry(Bounds.Left, LabelTop(Bounds, h, t->VertAlign), Bounds.Right - Bounds.Left, h);
  Label->show();
}

void tScreenMaskImageCtrl::CreateControl() { ImageView = new tImageView(Host->HostWindow()); }

void tScreenMaskImageCtrl::LoadImage(const tScreenMaskImage* obj) {
  ImageView->setGeometry(Bounds.Left, Bounds.Top, Bounds.Right - Bounds.Left, Bounds.Bottom - Bounds.Top);
  const QString file = FindMediaFile(obj->FileName);
  try {
    // LoadPrintPicture returns false when the load was cancelled, and the view is then left
    // without an image and hidden.
    if (!LoadPrintPicture(file, ImageView->IO())) return;  // cancelled
  } catch (const Exception& e) {
    // Loader errors are rethrown with the file name put in front of the original message.
    throw Exception(QStringLiteral("Fehler beim Laden des Bildes \"%1\".").arg(obj->FileName) +
                    QStringLiteral("\n\r") + e.Message());
  }
  const QImage& image = ImageView->IO().Image();
  ImageView->SetImage(image);
  // Fitted to the view, or in its own size with NaturalSize unless it is too large.
  const bool tooLarge = image.width() > ImageView->width() || image.height() > ImageView->height();
  ImageView->SetAutoFit(!obj->NaturalSize || tooLarge);
  ImageView->show();
}

// ---- tScreenMaskFieldCtrl -------------------------------------------------------------------

// Routes the window control's events to the field control's handlers.
class tFieldCtrlEventFilter : public QObject {
 public:
  tFieldCtrlEventFilter(tScreenMaskFieldCtrl* ctrl, bool keys, bool focusOut)
      : ctrl_(ctrl), keys_(keys), focusOut_(focusOut) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress: {
        // With keys_ false, key events pass through untouched.
        if (!keys_) break;
        auto* ke = static_cast<QKeyEvent*>(event);
        uint16_t key = VirtualKeyOf(ke);
        // key is passed by reference, and the handler sets it to 0 to swallow the key.
        ctrl_->FieldKeyDown(key);
        // VirtualKeyOf is called again to tell a key the handler zeroed apart from one that was 0
        // from the start. Only the zeroed key is consumed.
        if (key == 0 && VirtualKeyOf(ke) != 0) {
          ke->accept();
          return true;
        }
        const QString text = ke->text();
        // Only printable characters (code 32 and up) reach FieldKeyPress. If it clears the
        // character, the event is consumed so the widget inserts nothing.
        if (!text.isEmpty() && text.at(0).unicode() >= 32) {
          QChar ch = text.at(0);
          ctrl_->FieldKeyPress(ch);
          if (ch.isNull()) {
            ke->accept();
            return true;
          }
        }
        break;
      }
      case QEvent::MouseButtonDblClick:
        ctrl_->FieldDblClick();
        break;
      case QEvent::FocusIn:
        ctrl_->FieldEnter();
        break;
      case QEvent::FocusOut:
        // With focusOut_ false, leaving the widget does not call FieldExit.
        if (focusOut_) ctrl_->FieldExit();
        break;
      default:
        break;
    }
    // Any event not consumed above goes on to the watched widget.
    return QObject::eventFilter(watched, event);
  }

 private:
  tScreenMaskFieldCtrl* ctrl_;
  bool keys_;
  bool focusOut_;
};

tScreenMaskFieldCtrl::tScreenMaskFieldCtrl(tScreenMaskHost* host, tScreenMaskField* field, const tRect& bounds)
    : tScreenMaskControl(host, bounds) {
  Field = field;
  // Value is created only when there is a field with a path, from element 0. Otherwise it stays
  // empty, and TransferClassFieldData throws.
  if (Field && Field->FieldPath) Value.reset(CreateFieldPathDataValue(Field->FieldPath.get(), 0));
}

tScreenMaskFieldCtrl::~tScreenMaskFieldCtrl() {
  if (Host) {
    auto& list = Host->FieldControls;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
}

void tScreenMaskFieldCtrl::Register() {
  tScreenMaskControl::Register();
  Host->FieldControls.push_back(this);
}

bool tScreenMaskFieldCtrl::PathInList() const {
  return Field && Field->FieldPath && Field->FieldPath->InList(true);
}

void tScreenMaskFieldCtrl::HookEvents(QWidget* control, bool withKeys, bool withFocusOut) {
  // Any earlier filter is removed first, so at most one filter is installed and filter_ owns it.
  UnhookEvents();
  if (!control) return;
  auto filter = std::make_unique<tFieldCtrlEventFilter>(this, withKeys, withFocusOut);
  control->installEventFilter(filter.get());
  filter_ = std::move(filter);
}

void tScreenMaskFieldCtrl::UnhookEvents() {
  if (!filter_) return;
  // The filter is removed from whatever control GetControl returns now.
  if (QWidget* c = GetControl()) c->removeEventFilter(filter_.get());
  filter_.reset();
}

void tScreenMaskFieldCtrl::TransferClassFieldData(bool toObject) {
  const QString method = QStringLiteral("tScreenMaskFieldCtrl.TransferClassFieldData");
  if (!Field || !Field->FieldPath) throw EDevException(QStringLiteral("Ungültiges Datenfeld."), method);
  if (!Value) throw EDevException(QStringLiteral("Ungültiger Datenspeicher."), method);
  if (!Host->DataObject) throw EDevException(QStringLiteral("Ungültige Dateninstanz."), method);
  // The field path, the value and the data object are checked in that order, and each has its own
  // error text.
  Host->DataObject->TransferFieldData(Field->FieldPath.get(), Value.get(), toObject, 0);
}

// The control widget's address as an integer, or 0 when there is no control.
quintptr tScreenMaskFieldCtrl::GetHandle() const { return reinterpret_cast<quintptr>(GetControl()); }

bool tScreenMaskFieldCtrl::GetEnabled() const {
  QWidget* c = GetControl();
  return c && c->isEnabled();
}

void tScreenMaskFieldCtrl::SetEnabled(bool value) {
  if (QWidget* c = GetControl()) c->setEnabled(value);
}

bool tScreenMaskFieldCtrl::IsFocused() const {
  QWidget* c = GetControl();
  return c && CanFocus() && c->hasFocus();
}

int tScreenMaskFieldCtrl::GetTabOrder() const { return GetControl() ? tabOrder_ : -1; }

void tScreenMaskFieldCtrl::SetTabOrder(int value) {
  if (!GetControl()) return;
  // The number is kept as int16_t. Controls with a negative number, or with no widget, take no
  // part in the chain.
  tabOrder_ = int16_t(value);
  // The host's field controls follow one another in the order of their numbers.
  std::vector<tScreenMaskFieldCtrl*> ordered;
  for (tScreenMaskFieldCtrl* c : Host->FieldControls)
    if (c->GetControl() && c->tabOrder_ >= 0) ordered.push_back(c);
  // stable_sort keeps host order for equal numbers. For example, numbers 2, 0 and 1 on A, B and C
  // chain B, C, A.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](tScreenMaskFieldCtrl* a, tScreenMaskFieldCtrl* b) { return a->tabOrder_ < b->tabOrder_; });
  for (size_t i = 1; i < ordered.size(); ++i)
    QWidget::setTabOrder(ordered[i - 1]->GetControl(), ordered[i]->GetControl());
}

// Does nothing here. ShowCaret and HideCaret call it after updating caretShown_.
void tScreenMaskFieldCtrl::ApplyCaret(bool) {}

void tScreenMaskFieldCtrl::ShowCaret() {
  // Showing needs a control; hiding does not.
  if (!UsesCaret() || !GetControl()) return;
  caretShown_ = true;
  ApplyCaret(true);
}

void tScreenMaskFieldCtrl::HideCaret() {
  if (!UsesCaret()) return;
  caretShown_ = false;
  ApplyCaret(false);
}

tDataValue* tScreenMaskFieldCtrl::AttributeValue() const {
  if (!Value) return nullptr;
  if (PathInList())
    if (auto* list = dynamic_cast<tListDataValue*>(Value.get())) return list->ElementValue.get();
  return Value.get();
}

bool tScreenMaskFieldCtrl::ValueReadOnly() const {
  const uint8_t state = Value ? Value->DisplayFlag : 0;
  // DisplayFlag 0 defers to the field's ReadOnly attribute. 1 forces read-only, and any other
  // value allows editing.
  if (state == 0) return Field && Field->Attributes && Field->Attributes->ReadOnly;
  return state == 1;
}

void tScreenMaskFieldCtrl::UseDataValueAttributes() {
  if (!Field)
    throw EDevException(QStringLiteral("Ungültiges Feldobjekt."),
                        QStringLiteral("tScreenMaskFieldCtrl.UseDataValueAttributes"));
  const tDataValue* v = AttributeValue();
  const tDataValueAttributes* a = v ? v->Attributes.get() : nullptr;
  const uint8_t flags = a ? a->Flags : 0;
  QColor font;
  // Font colour in order of precedence: red for an error, then the value's own colour, then the
  // field's colour.
  if (Value && Value->HasError())
    font = Qt::red;
  else if (flags & tDataValueAttributes::FlagFontColor)
    font = MaskQColor(a->FontColor);
  else
    font = MaskQColor(uint32_t(Field->FontColor));
  QColor back;
  if (flags & tDataValueAttributes::FlagColor)
    back = MaskQColor(a->Color);
  else
    back = QApplication::palette().color(GetEnabled() ? QPalette::Base : QPalette::Button);
  const uint8_t style = (flags & tDataValueAttributes::FlagFontStyle) ? a->FontStyle : Field->FontStyle;
  SetFontColor(font);
  SetColor(back);
  SetFontStyle(style);
}

void tScreenMaskFieldCtrl::Validate(int& code) {
  // A code that is already non-zero is kept, so the first error found stands.
  if (code != 0) return;
  // The check uses a fresh temporary value, so Value keeps its contents whether or not the check
  // fails.
  std::unique_ptr<tDataValue> temp(Field && Field->FieldPath ? CreateFieldPathDataValue(Field->FieldPath.get(), 0)
                                                             : nullptr);
  try {
    TransferControlData(temp.get(), false);
    if (Host->DataObject) Host->DataObject->CheckFieldData(Field->FieldPath.get(), temp.get(), 0);
  } catch (const std::exception& e) {
    // Every exception becomes kUserValidationError, and its text is stored in the controller,
    // where ErrorMessage returns it for that code.
    code = tEntryController::kUserValidationError;
    const auto* ex = dynamic_cast<const Exception*>(&e);
    if (Host->Controller) Host->Controller->ErrorText = ex ? ex->Message() : QString::fromUtf8(e.what());
  }
}

void tScreenMaskFieldCtrl::UpdateErrorDisplay() {
  QWidget* c = GetControl();
  if (!Value || !Value->HasError()) {
    SetErrorDisplay(QString(), false);
    if (c) c->setToolTip(QString());
    return;
  }
  if (IsReadOnly() || !GetEnabled())
    SetErrorDisplay(QStringLiteral("#%1!").arg(Value->GetErrorCode()), true);
  else
    SetErrorDisplay(QString(), false);
  if (c) c->setToolTip(Value->GetErrorText());
}

void tScreenMaskFieldCtrl::Highlight() {
  const QPalette& pal = QApplication::palette();
  SetColor(pal.color(QPalette::Highlight));
  SetFontColor(Value && Value->HasError() ? QColor(Qt::red) : pal.color(QPalette::HighlightedText));
  // Browse mode shows highlight colours and a plain font style, but keeps red text for a value
  // with an error.
  SetFontStyle(0);
  // The browse mode shows no caret.
  if (GetControl() && UsesCaret()) HideCaret();
}

void tScreenMaskFieldCtrl::FocusControl(bool highlight) {
  QWidget* c = GetControl();
  // Does nothing when the control cannot take focus or has no widget, and then no highlight is
  // applied either.
  if (!CanFocus() || !c) return;
  c->setFocus(Qt::OtherFocusReason);
  if (highlight) Highlight();
}

// The base control supports none of the edit commands and only beeps.
void tScreenMaskFieldCtrl::Undo() { platform::Beep(); }
void tScreenMaskFieldCtrl::CutToClipboard() { platform::Beep(); }
void tScreenMaskFieldCtrl::CopyToClipboard() { platform::Beep(); }
void tScreenMaskFieldCtrl::PasteFromClipboard() { platform::Beep(); }
void tScreenMaskFieldCtrl::ClearSelection() { platform::Beep(); }

bool tScreenMaskFieldCtrl::BeginEdit() {
  // allowed is local, so DoQueryEdit's result is what counts.
  bool allowed = false;
  Editing = Host->DoQueryEdit(allowed) ? 1 : 0;
  if (Editing) {
    ShowCaret();
    // The data-value colours replace the browse highlight once editing starts.
    UseDataValueAttributes();
    SelectText();
  }
  return Editing;
}

void tScreenMaskFieldCtrl::FieldKeyDown(uint16_t& key) {
  if (!Editing) HideCaret();
  // In a read-only field, edit keys beep and are swallowed. Every other key except Tab is
  // swallowed silently, so Tab still moves focus.
  if (IsReadOnly()) {
    if (IsEditKey(key)) {
      platform::Beep();
      key = 0;
    } else if (key != vk::Tab) {
      key = 0;
    }
    return;
  }
  if (IsEditKey(key) && !Editing) {
    BeginEdit();
    return;  // passed on; its character is swallowed below when editing was refused
  }
  if (Editing) {
    // While editing, Escape undoes the edit and is swallowed. Any other key goes on to the widget.
    if (key == vk::Escape) {
      Undo();
      key = 0;
    }
    return;
  }
  // In browse mode, non-edit keys other than Tab are swallowed.
  if (key != vk::Tab) key = 0;
}

void tScreenMaskFieldCtrl::FieldKeyPress(QChar& ch) {
  // In browse mode every character is cleared, so the event filter consumes it.
  if (!Editing) ch = QChar();
}

void tScreenMaskFieldCtrl::FieldDblClick() {
  if (IsReadOnly()) {
    platform::Beep();
  } else if (!Editing) {
    // The host is told of the double click whether or not editing began.
    if (!BeginEdit()) HideCaret();
  }
  Host->DoFieldDblClick(this);
}

void tScreenMaskFieldCtrl::FieldEnter() {
  // Entering a field always starts in browse mode, even when editing was on before.
  Editing = 0;
  Highlight();
  Host->DoFieldEnter(this);
}

void tScreenMaskFieldCtrl::FieldExit() {
  // When IsValid fails, the host is not told, and the control stays in its current mode with focus
  // gone.
  if (!IsValid()) return;
  Host->DoFieldExit(this);
  Editing = 0;
  UseDataValueAttributes();
}

// ---- tScreenMaskHost and the controller -------------------------------------------------------

QString tEntryController::ErrorMessage(int code) const {
  switch (code) {
    // Only kUserValidationError uses the stored text. Any code other than 256 and 257 gets the
    // generic message.
    case kUserValidationError: return ErrorText;
    case 256: return QStringLiteral("Der Wert liegt außerhalb des gültigen Bereichs.");
    case 257: return QStringLiteral("Ungültige Zahl.");
    default: return QStringLiteral("Ungültige Eingabe.");
  }
}

void tEntryController::DoOnError(QWidget* control, int code) {
  const QString text = ErrorMessage(code);
  // An OnError handler replaces the standard error display entirely.
  if (OnError) {
    OnError(control, code, text);
    return;
  }
  ::ShowError(text);
}

tScreenMaskHost::~tScreenMaskHost() { FreeControls(); }

void tScreenMaskHost::DoFieldEnter(tScreenMaskFieldCtrl* ctrl) {
  if (OnFieldEnter) OnFieldEnter(ctrl);
}

void tScreenMaskHost::DoFieldExit(tScreenMaskFieldCtrl* ctrl) {
  if (OnFieldExit) OnFieldExit(ctrl);
}

void tScreenMaskHost::DoFieldDblClick(tScreenMaskFieldCtrl* ctrl) {
  if (OnFieldDblClick) OnFieldDblClick(ctrl);
}

bool tScreenMaskHost::DoQueryEdit(bool& allowed) {
  if (OnQueryEdit)
    OnQueryEdit(allowed, this);
  else
    allowed = true;
  // The host's ReadOnly flag overrides whatever the handler decided. The return value equals
  // allowed.
  if (ReadOnly) allowed = false;
  return allowed;
}

// The host takes ownership here. Controls and FieldControls hold only non-owning pointers.
void tScreenMaskHost::Keep(std::unique_ptr<tScreenMaskControl> control) { owned_.push_back(std::move(control)); }

void tScreenMaskHost::FreeControls() {
  // Released first, while every window control still exists; freed in reverse order.
  for (auto& c : owned_) c->ReleaseControl();
  while (!owned_.empty()) owned_.pop_back();
  // Each pop_back destroys a control, whose destructor removes it from the lists. Clearing
  // afterwards also drops registrations of controls the host does not own.
  Controls.clear();
  FieldControls.clear();
}
