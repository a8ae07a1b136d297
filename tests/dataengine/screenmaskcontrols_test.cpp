// The run-time controls of a screen mask on a test host: what each object creates, the
// placement of bevels and labels, browse and edit mode, validation, read-only handling, error
// display, and the field-control kinds per data type.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTemporaryDir>
#include <QComboBox>
#include <QTest>
#include <QTextBlock>
#include <map>

#include "base/fields/datavalue.h"
#include "base/fields/fieldtestsupport.h"
#include "common/testsupport.h"
#include "base/text/decimalseparator.h"
#include "dataengine/formvalueconvert.h"
#include "dataengine/forms/datafieldattributes.h"
#include "dataengine/screenmask/screenmaskfield.h"
#include "dataengine/screenmask/screenmaskshapes.h"
#include "dataengine/ui/screenmaskfieldkinds.h"
#include "dataengine/ui/screenmaskhost.h"
#include "media/ui/imageenviewer.h"
#include "media/mediaitem.h"
#include "platform/beep.h"

using fieldtest::Fid;
using platform::tRect;

namespace {

// Class id shared by the class info, every field path and every value key; `Fid(kMask, nr)` pairs
// it with the field numbers below.
constexpr uint16_t kMask = 30600;
// Field numbers of the mask's class.
constexpr uint16_t fZahl = 1, fGanz = 2, fText = 3, fZeichen = 4, fDauer = 5, fZuschlag = 6,
                   fJa = 7, fMaschine = 8, fMedien = 9, fNotiz = 10, fListe = 11, fGross = 12,
                   fOhneMaske = 13, fDauerOhne = 14, fZuschlagOhne = 15, fUnsichtbar = 16;

// A field description whose attribute mask lacks some bits (a data type that does not offer
// them).
class tReducedField : public tClassField {
 public:
  // The base field gets this class id and is not a list field; `without` holds the attribute bits
  // that `GetAttributeMask` hides.
  tReducedField(uint16_t nr, const char* name, tDataType type, uint16_t width, uint16_t without)
      : tClassField(kMask, nr, QString::fromUtf8(name), type, width, false), without_(without) {}
  // Clears the `without_` bits from the base mask, so the layout's setting for those attributes is
  // ignored. For example, `fOhneMaske` loses `fieldattr::UpperCase`, and in TextKinds its typed
  // "abc" stays lower case even though the layout asks for upper case.
  uint16_t GetAttributeMask() const override { return tClassField::GetAttributeMask() & ~without_; }

 private:
  // Attribute bits this description does not offer; they are fixed at construction.
  uint16_t without_;
};

// The object the mask shows: values by field id; a Zahl above 100 is refused.
class tMaskObject : public tStreamable {
 public:
  uint16_t GetClassID() const override { return kMask; }
  // The key is the last id of the path. A store (`toObject`) keeps a fresh copy of the same data
  // type, so the control's value can change later without touching the stored one. A load copies
  // the value, its display flag and its attributes back. A missing key leaves the value as it was.
  // `transfers[1]` counts stores and `transfers[0]` loads, and MediaFieldStoresNothing reads the
  // store count. The method returns true in every case.
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int) override {
    const uint32_t id = path->GetFieldID(path->Count() - 1);
    ++transfers[toObject];
    if (toObject) {
      auto copy = std::make_unique<tDataValue>(value->DataType);
      copy->Assign(*value);
      values[id] = std::move(copy);
    } else if (auto it = values.find(id); it != values.end()) {
      value->Assign(*it->second);
      value->DisplayFlag = it->second->DisplayFlag;
      *value->Attributes = *it->second->Attributes;
    }
    return true;
  }
  // Only the first id of the path is checked, which is the same as the last one for the single-id
  // paths used here. Values up to and including 100 pass. The thrown text is what the controller
  // later reports in RefusedValueIsReportedAndKeepsTheField.
  void CheckFieldData(tFieldPath* path, tDataValue* value, int) override {
    if (path->GetFieldID(0) == Fid(kMask, fZahl) && value->Get<double>() > 100)
      throw Exception(QStringLiteral("Die Zahl ist zu groß."));
  }
  // Replaces any earlier value for the field with a new one of the given type. The new value
  // carries no error flag and default attributes.
  template <class T>
  void Set(uint16_t nr, tDataType type, const T& v) {
    auto value = std::make_unique<tDataValue>(type);
    value->Set<T>(v);
    values[Fid(kMask, nr)] = std::move(value);
  }
  // Stored values keyed by full field id. Erasing a key makes later loads leave the control's
  // value untouched.
  std::map<uint32_t, std::unique_ptr<tDataValue>> values;
  // Indexed by the bool `toObject`: [0] counts loads, [1] counts stores.
  int transfers[2] = {0, 0};
};

// The test host: a plain window with the host's members.
class tTestHost : public QWidget, public tScreenMaskHost {
 public:
  // 400 by 300 leaves room for every control bounds used below, the largest reaching x 210 and y
  // 140.
  tTestHost() { resize(400, 300); }
  // Returns the widget itself, so the controls are placed directly on this window.
  QWidget* HostWindow() override { return this; }
};

// Time kinds for the time-kind box: two machine kinds.
class tTestZeitarten : public tZeitartAccess {
 public:
  // The machine list has two entries and every other list has one. Entries are numbered from 1, as
  // `GetCode` and `GetName` show.
  int GetCount(uint8_t list) const override { return list == zaMaschine ? 2 : 1; }
  QString GetCode(uint8_t list, int n) const override {
    // Outside the machine list only entry 1 has a code; any other number gives an empty code.
    if (list != zaMaschine) return n == 1 ? QStringLiteral("TG") : QString();
    return n == 1 ? QStringLiteral("HM") : n == 2 ? QStringLiteral("NM") : QString();
  }
  QString GetName(uint8_t list, int n) const override {
    if (list != zaMaschine) return QStringLiteral("Grundzeit");
    return n == 1 ? QStringLiteral("Hauptzeit") : QStringLiteral("Nebenzeit");
  }
  // Always answers 0, whatever the code.
  int FindCode(uint8_t, const QString&) const override { return 0; }
};

// Records what the screen-mask objects ask for, without building anything.
struct tRecordingFactory : tScreenMaskControlFactory {
  // One entry per frame request: the bounds it got and the shape it chose. Lines whose shape gives
  // no frame never reach this list.
  std::vector<std::pair<tRect, uint8_t>> frames;
  int labels = 0, images = 0;
  std::vector<maskctrl::tFieldKind> fields;
  void CreateFrameControl(tScreenMaskHost*, const tRect& b, uint8_t shape) override { frames.push_back({b, shape}); }
  void CreateLabelControl(tScreenMaskHost*, tScreenMaskText*) override { ++labels; }
  void CreateImageControl(tScreenMaskHost*, tScreenMaskImage*) override { ++images; }
  // Field kinds in the order they were requested, compared index by index with the case table.
  void CreateFieldControl(tScreenMaskHost*, tScreenMaskField*, maskctrl::tFieldKind k) override { fields.push_back(k); }
};

// Each test gets a fresh fixture: a new class dictionary, data object, controller and host.
struct MaskControls : ::testing::Test {
  fieldtest::Registry registry;
  tScreenMaskVersion version;
  fieldtest::Dictionary dictionary{false};
  tTestZeitarten zeitarten;
  tMaskObject object;
  tEntryController controller;
  std::unique_ptr<tTestHost> host;
  std::vector<std::unique_ptr<tScreenMaskField>> fields;
  int beeps = 0;
  std::vector<std::pair<int, QString>> reported;
  int exits = 0, enters = 0, queries = 0;
  // The answer `OnQueryEdit` gives. Tests flip it to see a refused edit.
  bool allowEdit = true;

  // Captured when the fixture is built, before SetUp switches to ',', so TearDown can put the
  // previous separator back.
  QChar separator = DecimalSeparator();

  // Sets the process-wide hooks first: the decimal comma (NumberKinds expects "1,235"), the
  // time-kind source and a beep counter. Then it builds the class info with all sixteen fields.
  void SetUp() override {
    testsupport::presenter().clear();
    SetDecimalSeparator(u',');
    SetZeitartAccess(&zeitarten);
    platform::SetBeepHandler([this] { ++beeps; });
    // Sets up the control installation the objects build with. ObjectsCreateTheirControls swaps in
    // a recording factory instead, and TearDown resets the factory to null.
    InstallScreenMaskControls();
    auto ci = std::make_unique<tClassInfo>(kMask, QStringLiteral("Maske"), false);
    auto add = [&](std::unique_ptr<tClassField> f) { ci->AddField(std::move(f)); };
    add(MakeStreamable<tClassField>(kMask, fZahl, QStringLiteral("Zahl"), dtDouble, 10, false));
    add(MakeStreamable<tClassField>(kMask, fGanz, QStringLiteral("Ganz"), dtInt32, 10, false));
    add(MakeStreamable<tClassField>(kMask, fText, QStringLiteral("Text"), dtShortString, 20, false));
    add(MakeStreamable<tClassField>(kMask, fZeichen, QStringLiteral("Zeichen"), dtChar, 10, false));
    add(MakeStreamable<tClassField>(kMask, fDauer, QStringLiteral("Dauer"), dtZeit8, 10, false));
    add(MakeStreamable<tClassField>(kMask, fZuschlag, QStringLiteral("Zuschlag"), dtAddition, 10, false));
    add(MakeStreamable<tClassField>(kMask, fJa, QStringLiteral("Ja"), dtBoolean, 0, false));
    auto za = MakeStreamable<tClassField>(kMask, fMaschine, QStringLiteral("Maschine"), dtZeitart, 0, false);
    za->ZeitartTyp = zaMaschine;
    add(std::move(za));
    add(MakeStreamable<tClassField>(kMask, fMedien, QStringLiteral("Medien"), dtMediaItems, 0, false));
    add(MakeStreamable<tClassField>(kMask, fNotiz, QStringLiteral("Notiz"), dtFliesstext, 0, false));
    // The list field is added directly as a `tListClassField`. ObjectsCreateTheirControls expects
    // no field control for it.
    ci->AddField(MakeStreamable<tListClassField>(kMask, fListe, QStringLiteral("Liste"), kMask, false));
    auto gross = MakeStreamable<tClassField>(kMask, fGross, QStringLiteral("Gross"), dtShortString, 20, false);
    // Upper case is set on the description itself, with its mask bit available. TextKinds
    // therefore expects "ABC" with nothing set in the layout.
    gross->SetUpperCase(true);
    add(std::move(gross));
    auto ohne = std::make_unique<tReducedField>(fOhneMaske, "OhneMaske", dtShortString, 20, fieldattr::UpperCase);
    // Upper case is set here too, but `tReducedField` hides the `UpperCase` bit, so typed text
    // stays as typed.
    ohne->SetUpperCase(true);
    ohne->AfterConstruction();
    add(std::move(ohne));
    // Without the `ZeitFormat` bit, DurationAndAdditionFormats expects zfHM even though the layout
    // asks for zfMin.
    auto dauerOhne = std::make_unique<tReducedField>(fDauerOhne, "DauerOhne", dtZeit8, 10, fieldattr::ZeitFormat);
    dauerOhne->AfterConstruction();
    add(std::move(dauerOhne));
    // Without the `AdditionFormat` bit, the layout's 0 is ignored and afAdditionPerCent is
    // expected.
    auto zuschlagOhne = std::make_unique<tReducedField>(fZuschlagOhne, "ZuschlagOhne", dtAddition, 10, fieldattr::AdditionFormat);
    zuschlagOhne->AfterConstruction();
    add(std::move(zuschlagOhne));
    auto unsichtbar = MakeStreamable<tClassField>(kMask, fUnsichtbar, QStringLiteral("Unsichtbar"), dtShortString, 20, false);
    // An invisible field gets no control; ObjectsCreateTheirControls checks this.
    unsichtbar->SetVisible(false);
    add(std::move(unsichtbar));
    dictionary.Add(std::move(ci));
    NewHost();
  }

  // The host, and with it every control, goes before the mask fields whose pointers those controls
  // hold. The global hooks are then reset so the next test starts from defaults.
  void TearDown() override {
    host.reset();
    fields.clear();
    SetZeitartAccess(nullptr);
    SetDecimalSeparator(separator);
    platform::SetBeepHandler(nullptr);
    SetScreenMaskControlFactory(nullptr);
  }

  // Replaces the host and rewires it to the fixture's object and controller. The callbacks only
  // count events or record errors, so the tests can check how many exits, enters and edit queries
  // happened.
  void NewHost() {
    host = std::make_unique<tTestHost>();
    host->DataObject = &object;
    host->Controller = &controller;
    // Each reported error is recorded as its code and text. Setting `OnError` to null later falls
    // back to the controller's own message box.
    controller.OnError = [this](QWidget*, int code, const QString& text) { reported.push_back({code, text}); };
    host->OnFieldExit = [this](tScreenMaskFieldCtrl*) { ++exits; };
    host->OnFieldEnter = [this](tScreenMaskFieldCtrl*) { ++enters; };
    host->OnQueryEdit = [this](bool& allow, tScreenMaskHost*) {
      ++queries;
      allow = allowEdit;
    };
  }

  // Builds a mask field for one class field. The default bounds are (10,10)-(110,30); tests pass
  // other bounds so a second control does not overlap. The layout attributes start from the class
  // field's description. The fixture owns the mask field, so it outlives any control made from it.
  tScreenMaskField* MakeMaskField(uint16_t nr, tRect bounds = {10, 10, 110, 30}) {
    auto f = std::make_unique<tScreenMaskField>(&version);
    f->Bounds = bounds;
    f->FontName = QStringLiteral("Arial");
    f->FontSize = 8;
    f->FieldPath = fieldtest::Path(kMask, {Fid(kMask, nr)});
    f->Attributes = std::make_unique<tDataFieldAttributes>(f->FieldPath->GetClassField(), nullptr);
    fields.push_back(std::move(f));
    return fields.back().get();
  }

  // The field control the object creates on the host, shown with the object's value.
  template <class T>
  T* Show(tScreenMaskField* f) {
    // Returns null when the object adds no control, more than one control, or a control of another
    // kind, so each test can assert on the pointer.
    const size_t before = host->FieldControls.size();
    f->CreateControl(host.get());
    if (host->FieldControls.size() != before + 1) return nullptr;
    auto* ctrl = dynamic_cast<T*>(host->FieldControls.back());
    if (!ctrl) return nullptr;
    // Loading takes two steps: object into the control's value, then value into the widget.
    // Storing runs the same steps in reverse, as BrowseModeTakesNoInputUntilEditBegins shows.
    ctrl->TransferClassFieldData(false);
    ctrl->TransferData(true);
    // Applies the error flag and texts of the value just loaded.
    ctrl->UpdateErrorDisplay();
    return ctrl;
  }

  // Focus and key events only arrive in an active window. If the window never becomes active, the
  // check marks the test as failed.
  void Activate() {
    host->show();
    QApplication::setActiveWindow(host.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
  }
};

// ---- what the objects create -----------------------------------------------------------------

TEST_F(MaskControls, ObjectsCreateTheirControls) {
  // The recording factory builds no widgets, so only the requested shapes and kinds can be
  // checked.
  tRecordingFactory rec;
  SetScreenMaskControlFactory(&rec);
  // A line with equal x values asks for a left line, one with equal y values asks for a top line,
  // and a sloped line asks for nothing. That is why exactly two frames are expected.
  tScreenMaskLine vertical(&version);
  vertical.Bounds = {20, 5, 20, 80};
  tScreenMaskLine horizontal(&version);
  horizontal.Bounds = {5, 40, 90, 40};
  tScreenMaskLine sloped(&version);
  sloped.Bounds = {5, 5, 90, 40};
  vertical.CreateControl(host.get());
  horizontal.CreateControl(host.get());
  sloped.CreateControl(host.get());
  ASSERT_EQ(rec.frames.size(), 2u);
  EXPECT_EQ(rec.frames[0].second, maskctrl::bsLeftLine);
  EXPECT_EQ(rec.frames[1].second, maskctrl::bsTopLine);

  // An invisible field, a list field and a field with no path each create no field control.
  MakeMaskField(fUnsichtbar)->CreateControl(host.get());
  MakeMaskField(fListe)->CreateControl(host.get());
  tScreenMaskField noPath(&version);
  noPath.CreateControl(host.get());
  EXPECT_TRUE(rec.fields.empty());

  // A group creates its members' controls; a picture whose file is not found none.
  tScreenMaskGroup group(&version);
  // The rectangle inside the group becomes the third frame, with the full-frame shape.
  auto rect = std::make_unique<tScreenMaskRect>(&version);
  rect->Bounds = {1, 2, 3, 4};
  group.AddMember(std::move(rect));
  group.AddMember(std::make_unique<tScreenMaskText>(&version));
  auto image = std::make_unique<tScreenMaskImage>(&version);
  // A file that is not found creates no image control and throws nothing, since the test goes on.
  image->FileName = QStringLiteral("gibtesnicht.png");
  group.AddMember(std::move(image));
  group.CreateControl(host.get());
  ASSERT_EQ(rec.frames.size(), 3u);
  EXPECT_EQ(rec.frames[2].second, maskctrl::bsFrame);
  EXPECT_EQ(rec.labels, 1);
  EXPECT_EQ(rec.images, 0);

  // Kinds by data type: double and int32 give Num, short string and char give Str, then Zeit,
  // Addition, CheckBox, ZABox, MediaPanel and Memo.
  struct Case {
    uint16_t nr;
    maskctrl::tFieldKind kind;
  } cases[] = {{fZahl, maskctrl::tFieldKind::Num},      {fGanz, maskctrl::tFieldKind::Num},
               {fText, maskctrl::tFieldKind::Str},      {fZeichen, maskctrl::tFieldKind::Str},
               {fDauer, maskctrl::tFieldKind::Zeit},    {fZuschlag, maskctrl::tFieldKind::Addition},
               {fJa, maskctrl::tFieldKind::CheckBox},   {fMaschine, maskctrl::tFieldKind::ZABox},
               {fMedien, maskctrl::tFieldKind::MediaPanel}, {fNotiz, maskctrl::tFieldKind::Memo}};
  // Each field requests its kind in the table's order, so the two lists are compared by index.
  for (const Case& c : cases) MakeMaskField(c.nr)->CreateControl(host.get());
  ASSERT_EQ(rec.fields.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(rec.fields[i], cases[i].kind) << i;
}

TEST_F(MaskControls, BevelsAndLabelsArePlaced) {
  // With the real controls, each object adds its control to `host->Controls` in creation order.
  tScreenMaskRect frame(&version);
  frame.Bounds = {10, 10, 110, 60};
  frame.CreateControl(host.get());
  tScreenMaskRect reversed(&version);
  // The same corners swapped: the bevel is placed from the normalised box, so both rectangles get
  // the same geometry.
  reversed.Bounds = {110, 60, 10, 10};
  reversed.CreateControl(host.get());
  tScreenMaskLine line(&version);
  line.Bounds = {50, 70, 50, 20};
  line.CreateControl(host.get());
  ASSERT_EQ(host->Controls.size(), 3u);
  for (int i = 0; i < 2; ++i) {
    auto* bevel = dynamic_cast<tScreenMaskFrameCtrl*>(host->Controls[size_t(i)]);
    ASSERT_TRUE(bevel && bevel->Bevel);
    // From the 100 by 50 box the bevel gets width 102 and height 48, at the box's top-left corner.
    EXPECT_EQ(bevel->Bevel->geometry(), QRect(10, 10, 102, 48)) << i;
    EXPECT_EQ(bevel->Bevel->frameShadow(), QFrame::Sunken);
  }
  auto* left = dynamic_cast<tScreenMaskFrameCtrl*>(host->Controls[2]);
  ASSERT_TRUE(left);
  EXPECT_EQ(left->Shape, maskctrl::bsLeftLine);
  // A vertical line drawn upward from y 70 to y 20 is normalised to top 20, height 50, and is 3
  // pixels wide.
  EXPECT_EQ(left->Bevel->geometry(), QRect(50, 20, 3, 50));

  // A label centred vertically: (20 - 13 - 1) div 2 = 3 pixels down.
  EXPECT_EQ(LabelTop({0, 100, 50, 120}, 13, 1), 103);
  // The third argument also selects the position: with 2 the result is 120 - 13 - 2 = 105, and
  // with 0 it stays at the top, 100.
  EXPECT_EQ(LabelTop({0, 100, 50, 120}, 13, 2), 105);
  EXPECT_EQ(LabelTop({0, 100, 50, 120}, 13, 0), 100);
  EXPECT_EQ(LabelTop({0, 100, 50, 110}, 13, 1), 98);  // truncated toward zero: -4 div 2 = -2
  tScreenMaskText text(&version);
  text.Bounds = {5, 100, 205, 140};
  text.Text = QStringLiteral("Kunde");
  text.FontName = QStringLiteral("Arial");
  text.FontSize = 10;
  text.VertAlign = 1;
  text.HorzAlign = 2;
  text.CreateControl(host.get());
  auto* label = dynamic_cast<tScreenMaskLabelCtrl*>(host->Controls.back());
  ASSERT_TRUE(label && label->Label);
  // The height is measured from the label's own font, so the check holds whatever font the
  // platform substitutes for Arial.
  const int h = QFontMetrics(label->Label->font()).boundingRect(QStringLiteral("Xy")).height();
  // Left 5 and width 200 come from the bounds; the top is centred as in `LabelTop`, with 40 as the
  // box height.
  EXPECT_EQ(label->Label->geometry(), QRect(5, 100 + (40 - h - 1) / 2, 200, h));
  EXPECT_EQ(label->Label->text(), QStringLiteral("Kunde"));
  // HorzAlign 2 gives right alignment.
  EXPECT_TRUE(label->Label->alignment() & Qt::AlignRight);
}

// ---- browse and edit mode --------------------------------------------------------------------

TEST_F(MaskControls, BrowseModeTakesNoInputUntilEditBegins) {
  object.Set<QString>(fText, dtShortString, QStringLiteral("Alt"));
  object.Set<QString>(fGross, dtShortString, QStringLiteral("Zwei"));
  // Two string controls are made, so Tab has a second field to move to.
  auto* ctrl = Show<tScreenMaskStrCtrl>(MakeMaskField(fText));
  auto* second = Show<tScreenMaskStrCtrl>(MakeMaskField(fGross, {10, 40, 110, 60}));
  ASSERT_TRUE(ctrl && second);
  Activate();
  ctrl->FocusControl(false);
  QApplication::processEvents();
  // Focusing the field counts one enter but does not start editing; the field stays in browse mode
  // without a caret.
  ASSERT_TRUE(ctrl->IsFocused());
  EXPECT_EQ(enters, 1);
  EXPECT_FALSE(ctrl->Editing);
  EXPECT_FALSE(ctrl->CaretShown());

  // In browse mode the cursor keys and Backspace do nothing: the cursor stays at 1 and the text is
  // unchanged. Neither key asks the host.
  ctrl->Edit()->setCursorPosition(1);
  QTest::keyClick(ctrl->Edit(), Qt::Key_Right);
  QTest::keyClick(ctrl->Edit(), Qt::Key_Backspace);
  EXPECT_EQ(ctrl->Edit()->cursorPosition(), 1);
  EXPECT_EQ(ctrl->Edit()->text(), QStringLiteral("Alt"));
  EXPECT_EQ(queries, 0);

  // "5" asks the host, selects the whole text, and the 5 replaces it.
  QTest::keyClick(ctrl->Edit(), Qt::Key_5);
  // A printable key asks the host exactly once before editing starts.
  EXPECT_EQ(queries, 1);
  EXPECT_TRUE(ctrl->Editing);
  EXPECT_TRUE(ctrl->CaretShown());
  EXPECT_EQ(ctrl->Edit()->text(), QStringLiteral("5"));

  // Tab moves on (the field is valid, so the host hears about the exit).
  QTest::keyClick(ctrl->Edit(), Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_TRUE(second->IsFocused());
  EXPECT_EQ(exits, 1);
  // Leaving the field ends edit mode, so the next field starts in browse mode again.
  EXPECT_FALSE(ctrl->Editing);

  // Refused: the character is swallowed and browse mode stays.
  allowEdit = false;
  QTest::keyClick(second->Edit(), Qt::Key_7);
  // A refused edit still counts as a query, but the typed 7 never reaches the text.
  EXPECT_EQ(queries, 2);
  EXPECT_FALSE(second->Editing);
  EXPECT_EQ(second->Edit()->text(), QStringLiteral("Zwei"));

  // Storing goes the two steps back into the object.
  ctrl->TransferData(false);
  ctrl->TransferClassFieldData(true);
  EXPECT_EQ(object.values[Fid(kMask, fText)]->GetText(), QStringLiteral("5"));
}

TEST_F(MaskControls, ReadOnlyHostNeverEdits) {
  // A read-only host blocks editing whatever the host's callback would answer. Both answers are
  // tried below.
  host->ReadOnly = 1;
  object.Set<QString>(fText, dtShortString, QStringLiteral("Alt"));
  auto* ctrl = Show<tScreenMaskStrCtrl>(MakeMaskField(fText));
  ASSERT_TRUE(ctrl);
  Activate();
  ctrl->FocusControl(true);
  for (bool answer : {true, false}) {
    allowEdit = answer;
    QTest::keyClick(ctrl->Edit(), Qt::Key_5);
    // F2 and a double click are the other ways into edit mode; none of them starts it here.
    QTest::keyClick(ctrl->Edit(), Qt::Key_F2);
    QTest::mouseDClick(ctrl->Edit(), Qt::LeftButton);
    EXPECT_FALSE(ctrl->Editing);
  }
  EXPECT_EQ(ctrl->Edit()->text(), QStringLiteral("Alt"));
  bool allowed = true;
  host->OnQueryEdit = nullptr;
  // While the host is read-only, `DoQueryEdit` returns false even when `allowed` comes in true.
  EXPECT_FALSE(host->DoQueryEdit(allowed));
  host->ReadOnly = 0;
  EXPECT_TRUE(host->DoQueryEdit(allowed));  // no handler: allowed
}

TEST_F(MaskControls, EscapeUndoesAndEditingStays) {
  object.Set<QString>(fText, dtShortString, QStringLiteral("Alt"));
  auto* ctrl = Show<tScreenMaskStrCtrl>(MakeMaskField(fText));
  ASSERT_TRUE(ctrl);
  Activate();
  ctrl->FocusControl(true);
  // F2 starts edit mode without replacing the text, so typing "neu" yields "neu".
  QTest::keyClick(ctrl->Edit(), Qt::Key_F2);
  ASSERT_TRUE(ctrl->Editing);
  QTest::keyClicks(ctrl->Edit(), QStringLiteral("neu"));
  EXPECT_EQ(ctrl->Edit()->text(), QStringLiteral("neu"));
  EXPECT_TRUE(ctrl->CanUndo());
  // Escape restores the text loaded at the start of editing but leaves the field in edit mode.
  QTest::keyClick(ctrl->Edit(), Qt::Key_Escape);
  EXPECT_EQ(ctrl->Edit()->text(), QStringLiteral("Alt"));
  EXPECT_TRUE(ctrl->Editing);
}

TEST_F(MaskControls, RefusedValueIsReportedAndKeepsTheField) {
  object.Set<double>(fZahl, dtDouble, 5.0);
  object.Set<int32_t>(fGanz, dtInt32, 1);
  // The second control gives focus somewhere to go, which triggers the check of the first.
  auto* ctrl = Show<tScreenMaskNumCtrl>(MakeMaskField(fZahl));
  auto* other = Show<tScreenMaskNumCtrl>(MakeMaskField(fGanz, {10, 40, 110, 60}));
  ASSERT_TRUE(ctrl && other);
  Activate();
  ctrl->FocusControl(true);
  QTest::keyClick(ctrl->Edit(), Qt::Key_F2);
  QTest::keyClicks(ctrl->Edit(), QStringLiteral("500"));
  // Moving focus away runs `CheckFieldData`. 500 is above the limit of 100, so the value is
  // refused.
  other->FocusControl(false);
  QApplication::processEvents();
  ASSERT_EQ(reported.size(), 1u);
  // The controller reports the refusal with code 0x8001 and the exception's text, and keeps that
  // text in `ErrorText`.
  EXPECT_EQ(reported[0].first, 0x8001);
  EXPECT_EQ(reported[0].second, QStringLiteral("Die Zahl ist zu groß."));
  EXPECT_EQ(controller.ErrorText, QStringLiteral("Die Zahl ist zu groß."));
  EXPECT_FALSE(ctrl->IsValid());
  // A refused value produces no exit event, and the field stays in edit mode.
  EXPECT_EQ(exits, 0);
  EXPECT_TRUE(ctrl->Editing);

  // Without a handler the controller shows the text as an error box.
  controller.OnError = nullptr;
  // With no handler, the kept `ErrorText` goes to the presenter as a message box.
  controller.DoOnError(ctrl->Edit(), tEntryController::kUserValidationError);
  EXPECT_EQ(testsupport::presenter().texts(), QStringList{QStringLiteral("Die Zahl ist zu groß.")});

  // An accepted value leaves with the exit event.
  ctrl->FocusControl(false);
  QApplication::processEvents();
  exits = 0;
  QTest::keyClick(ctrl->Edit(), Qt::Key_F2);
  QTest::keyClicks(ctrl->Edit(), QStringLiteral("50"));
  other->FocusControl(false);
  QApplication::processEvents();
  EXPECT_TRUE(ctrl->IsValid());
  // 50 is within the limit, so leaving the field is allowed, fires one exit and ends edit mode.
  EXPECT_EQ(exits, 1);
  EXPECT_FALSE(ctrl->Editing);
}

TEST_F(MaskControls, ErrorDisplayAndColours) {
  // A stored value already carrying an error, an error code and an error text. The loaded control
  // takes these over.
  auto value = std::make_unique<tDataValue>(dtShortString);
  value->Set<QString>(QStringLiteral("x"));
  value->SetError(true);
  value->SetErrorCode(QStringLiteral("WERT"));
  value->SetErrorText(QStringLiteral("Wert ungültig"));
  object.values[Fid(kMask, fText)] = std::move(value);
  tScreenMaskField* f = MakeMaskField(fText);
  // Read-only is set as a layout attribute, with the value and its mask bit set together.
  f->Attributes->ReadOnly = 1;
  f->Attributes->Mask |= fieldattr::ReadOnly;
  auto* ctrl = Show<tScreenMaskStrCtrl>(f);
  ASSERT_TRUE(ctrl);
  EXPECT_TRUE(ctrl->IsReadOnly());
  EXPECT_TRUE(ctrl->Edit()->ShowError());
  // A read-only field shows the code wrapped as "#WERT!", with the error text as its tooltip.
  EXPECT_EQ(ctrl->Edit()->Error(), QStringLiteral("#WERT!"));
  EXPECT_EQ(ctrl->Edit()->toolTip(), QStringLiteral("Wert ungültig"));
  ctrl->UseDataValueAttributes();
  // A value with an error gets red text.
  EXPECT_EQ(ctrl->Edit()->palette().color(QPalette::Active, QPalette::Text), QColor(Qt::red));

  // Editable: no code text, only the hint.
  object.values[Fid(kMask, fText)]->DisplayFlag = 2;
  ctrl->TransferClassFieldData(false);
  ctrl->TransferData(true);
  ctrl->UpdateErrorDisplay();
  EXPECT_FALSE(ctrl->IsReadOnly());
  EXPECT_FALSE(ctrl->Edit()->ShowError());
  EXPECT_EQ(ctrl->Edit()->toolTip(), QStringLiteral("Wert ungültig"));
  // Without error: no hint; colours from the value's attributes.
  object.values[Fid(kMask, fText)]->SetError(false);
  // The two expected colours below fix how these numbers map to the text and background colours.
  object.values[Fid(kMask, fText)]->Attributes->SetFontColor(0x0000FF00);
  object.values[Fid(kMask, fText)]->Attributes->SetColor(0x00FF0000);
  ctrl->TransferClassFieldData(false);
  ctrl->TransferData(true);
  ctrl->UpdateErrorDisplay();
  ctrl->UseDataValueAttributes();
  // Without an error the tooltip is cleared.
  EXPECT_TRUE(ctrl->Edit()->toolTip().isEmpty());
  EXPECT_EQ(ctrl->Edit()->palette().color(QPalette::Active, QPalette::Text), QColor(0, 255, 0));
  EXPECT_EQ(ctrl->Edit()->palette().color(QPalette::Active, QPalette::Base), QColor(0, 0, 255));
  // A value the object did not deliver shows the field disabled.
  object.values.erase(Fid(kMask, fText));
  ctrl->Value->SetHasValue(false);
  ctrl->TransferClassFieldData(false);
  ctrl->TransferData(true);
  EXPECT_FALSE(ctrl->GetEnabled());
}

TEST_F(MaskControls, GuardMessages) {
  // Runs a call and returns the message of an `Exception` it throws, or an empty string if nothing
  // is thrown.
  auto message = [](const std::function<void()>& f) -> QString {
    try {
      f();
    } catch (const Exception& e) {
      return e.Message();
    }
    return QString();
  };
  // A frame control with no host refuses to be built.
  EXPECT_TRUE(message([] { tScreenMaskFrameCtrl c(nullptr, tRect{}); }).startsWith(QStringLiteral("Ungültige Bildschirmmaske.")));
  tScreenMaskStrCtrl* ctrl = Show<tScreenMaskStrCtrl>(MakeMaskField(fText));
  ASSERT_TRUE(ctrl);
  tScreenMaskField* field = ctrl->Field;
  // Each piece is removed on its own and put back before the next check, so every message belongs
  // to one missing piece: the field, the value store and the data object.
  ctrl->Field = nullptr;
  EXPECT_TRUE(message([&] { ctrl->UseDataValueAttributes(); }).startsWith(QStringLiteral("Ungültiges Feldobjekt.")));
  EXPECT_TRUE(message([&] { ctrl->TransferClassFieldData(false); }).startsWith(QStringLiteral("Ungültiges Datenfeld.")));
  ctrl->Field = field;
  auto value = std::move(ctrl->Value);
  EXPECT_TRUE(message([&] { ctrl->TransferClassFieldData(false); }).startsWith(QStringLiteral("Ungültiger Datenspeicher.")));
  ctrl->Value = std::move(value);
  host->DataObject = nullptr;
  EXPECT_TRUE(message([&] { ctrl->TransferClassFieldData(false); }).startsWith(QStringLiteral("Ungültige Dateninstanz.")));
  host->DataObject = &object;
  // The three window controls need their field control.
  EXPECT_TRUE(message([] { tMediaPanelEx p(nullptr); }).startsWith(QStringLiteral("Ungültiges Element.")));
  EXPECT_TRUE(message([] { tCheckBoxEx c(nullptr); }).startsWith(QStringLiteral("Ungültiges Element.")));
  EXPECT_TRUE(message([] { tBreloxComboBoxEx c(nullptr); }).startsWith(QStringLiteral("Ungültiges Element.")));
  // A kind given a value of another type.
  EXPECT_TRUE(message([&] { ctrl->TransferControlData(nullptr, true); }).startsWith(QStringLiteral("Ungültiges Datenwert-Objekt.")));
  tScreenMaskField* zuschlag = MakeMaskField(fZuschlag);
  auto* add = Show<tScreenMaskAdditionCtrl>(zuschlag);
  ASSERT_TRUE(add);
  // The path is switched to the short-string field after the control was built. The addition
  // control then meets a value of another type, and the message names the type number.
  zuschlag->FieldPath = fieldtest::Path(kMask, {Fid(kMask, fText)});
  EXPECT_TRUE(message([&] { add->TransferData(true); }).startsWith(QStringLiteral("Ungültiger Datenfeldtyp (10).")));
}

// ---- the kinds -------------------------------------------------------------------------------------

TEST_F(MaskControls, TextKinds) {
  Activate();
  auto* zeichen = Show<tScreenMaskStrCtrl>(MakeMaskField(fZeichen));
  ASSERT_TRUE(zeichen);
  // A char field accepts exactly one character.
  EXPECT_EQ(zeichen->Edit()->maxLength(), 1);

  struct Case {
    uint16_t nr;
    bool layoutUpper;
    const char* typed;
  } cases[] = {
      {fGross, false, "ABC"},     // the description says upper case: prepared on
      {fText, true, "ABC"},       // the layout says upper case
      {fText, false, "abc"},      // neither
      {fOhneMaske, true, "abc"},  // the data type offers no upper case
  };
  // Each case adds a new control to the same host at the same bounds; only the control just made
  // is focused and typed into.
  for (const Case& c : cases) {
    object.Set<QString>(c.nr, dtShortString, QString());
    tScreenMaskField* f = MakeMaskField(c.nr, {10, 40, 110, 60});
    // The layout's upper case needs both the value and its mask bit, as the other layout
    // attributes in these tests are set.
    if (c.layoutUpper) {
      f->Attributes->UpperCase = 1;
      f->Attributes->Mask |= fieldattr::UpperCase;
    }
    auto* ctrl = Show<tScreenMaskStrCtrl>(f);
    ASSERT_TRUE(ctrl);
    ctrl->FocusControl(true);
    QTest::keyClick(ctrl->Edit(), Qt::Key_F2);
    ASSERT_TRUE(ctrl->Editing);
    QTest::keyClicks(ctrl->Edit(), QStringLiteral("abc"));
    EXPECT_EQ(ctrl->Edit()->text(), QString::fromUtf8(c.typed)) << c.nr;
  }
}

TEST_F(MaskControls, NumberKinds) {
  object.Set<double>(fZahl, dtDouble, 1.23456);
  object.Set<int32_t>(fGanz, dtInt32, 7);
  tScreenMaskField* zahl = MakeMaskField(fZahl);
  // Three decimals round 1.23456 to 1.235, shown with the ',' set in SetUp.
  zahl->Attributes->Decimals = 3;
  zahl->Attributes->Mask |= fieldattr::Decimals;
  auto* d = Show<tScreenMaskNumCtrl>(zahl);
  auto* i = Show<tScreenMaskNumCtrl>(MakeMaskField(fGanz));
  ASSERT_TRUE(d && i);
  EXPECT_EQ(d->Edit()->DataType(), sftDouble);
  EXPECT_EQ(d->Edit()->DecimalPlacesEx(), 3);
  EXPECT_EQ(d->Edit()->text(), QStringLiteral("1,235"));
  // An int32 field gets the long-integer edit type with no decimals.
  EXPECT_EQ(i->Edit()->DataType(), sftLongInt);
  EXPECT_EQ(i->Edit()->text(), QStringLiteral("7"));
  EXPECT_EQ(i->Edit()->DecimalPlacesEx(), 0);

  // ShowZero off in the layout: 0 shows empty until the user changes it.
  object.Set<int32_t>(fGanz, dtInt32, 0);
  tScreenMaskField* ganz = MakeMaskField(fGanz);
  // ShowZero 0 in the layout hides a zero until it is modified; the field without this setting
  // keeps showing zeros.
  ganz->Attributes->ShowZero = 0;
  ganz->Attributes->Mask |= fieldattr::ShowZero;
  auto* z = Show<tScreenMaskNumCtrl>(ganz);
  ASSERT_TRUE(z);
  EXPECT_EQ(z->Edit()->ZeroDisplay, zdHideUntilModified);
  EXPECT_TRUE(z->Edit()->GetDisplayText().trimmed().isEmpty());
  EXPECT_EQ(i->Edit()->ZeroDisplay, zdShow);
  Activate();
  z->FocusControl(true);
  QTest::keyClick(z->Edit(), Qt::Key_F2);
  // Typing "0" counts as a change, so after leaving the field the zero is shown.
  QTest::keyClicks(z->Edit(), QStringLiteral("0"));
  i->FocusControl(false);
  QApplication::processEvents();
  EXPECT_EQ(z->Edit()->GetDisplayText().trimmed(), QStringLiteral("0"));
}

TEST_F(MaskControls, DurationAndAdditionFormats) {
  // The layout's zfMin is taken only where the description offers `ZeitFormat`. `fDauerOhne` falls
  // back to zfHM.
  for (uint16_t nr : {fDauer, fDauerOhne}) {
    tScreenMaskField* f = MakeMaskField(nr);
    f->Attributes->ZeitFormat = zfMin;
    f->Attributes->Mask |= fieldattr::ZeitFormat;
    auto* ctrl = Show<tScreenMaskZeitCtrl>(f);
    ASSERT_TRUE(ctrl);
    EXPECT_EQ(ctrl->Edit()->Zeitformat(), nr == fDauer ? uint8_t(zfMin) : uint8_t(zfHM));
  }
  // The same rule for the addition format: 0 is taken for `fZuschlag`, and `fZuschlagOhne` shows
  // afAdditionPerCent.
  for (uint16_t nr : {fZuschlag, fZuschlagOhne}) {
    tScreenMaskField* f = MakeMaskField(nr);
    f->Attributes->AdditionFormat = 0;
    f->Attributes->Mask |= fieldattr::AdditionFormat;
    auto* ctrl = Show<tScreenMaskAdditionCtrl>(f);
    ASSERT_TRUE(ctrl);
    EXPECT_EQ(ctrl->Edit()->AdditionFormat(), nr == fZuschlag ? 0 : uint8_t(afAdditionPerCent));
  }
}

TEST_F(MaskControls, TimeKindBox) {
  // Stored value 2 selects the second entry, index 1, because entries are numbered from 1.
  object.Set<uint8_t>(fMaschine, dtZeitart, 2);
  auto* box = Show<tScreenMaskZABoxCtrl>(MakeMaskField(fMaschine));
  ASSERT_TRUE(box);
  ASSERT_EQ(box->ComboBox->count(), 2);
  // Each item is the code, a tab and the name; two tab stops are set for these columns.
  EXPECT_EQ(box->ComboBox->itemText(0), QStringLiteral("HM\tHauptzeit"));
  EXPECT_EQ(box->ComboBox->itemText(1), QStringLiteral("NM\tNebenzeit"));
  EXPECT_EQ(box->ComboBox->currentIndex(), 1);
  EXPECT_EQ(box->ComboBox->Tabs().Count(), 2);
  // A value matching no entry falls back to index 0 without an error.
  object.Set<uint8_t>(fMaschine, dtZeitart, 9);  // matches no item: the first
  box->TransferClassFieldData(false);
  box->TransferData(true);
  EXPECT_EQ(box->ComboBox->currentIndex(), 0);
  // The box works without a text caret.
  EXPECT_FALSE(box->UsesCaret());
}

TEST_F(MaskControls, CheckBoxReportsByUpdateMode) {
  object.Set<uint8_t>(fJa, dtBoolean, 0);
  object.Set<QString>(fText, dtShortString, QStringLiteral("x"));
  auto* box = Show<tScreenMaskCheckBoxCtrl>(MakeMaskField(fJa));
  auto* other = Show<tScreenMaskStrCtrl>(MakeMaskField(fText, {10, 40, 110, 60}));
  ASSERT_TRUE(box && other);
  Activate();
  box->FocusControl(true);
  QApplication::processEvents();
  // A click at (6,10) hits the check indicator of the box.
  QTest::mouseClick(box->CheckBox, Qt::LeftButton, {}, QPoint(6, 10));
  EXPECT_TRUE(box->CheckBox->isChecked());
  EXPECT_TRUE(box->GetModified());
  // In the default update mode, a click reports an exit at once, and leaving the box reports
  // another.
  EXPECT_EQ(exits, 1);  // at once
  other->FocusControl(false);
  QApplication::processEvents();
  EXPECT_EQ(exits, 2);  // and on focus loss

  // In update mode 2 the click alone reports nothing; the exit comes only when focus leaves.
  host->UpdateMode = 2;
  box->FocusControl(true);
  QApplication::processEvents();
  exits = 0;  // the text field's exit is not the box's
  QTest::mouseClick(box->CheckBox, Qt::LeftButton, {}, QPoint(6, 10));
  EXPECT_FALSE(box->CheckBox->isChecked());
  EXPECT_EQ(exits, 0);
  other->FocusControl(false);
  QApplication::processEvents();
  EXPECT_EQ(exits, 1);

  // A value with an error: "?" and every change refused with a beep.
  object.values[Fid(kMask, fJa)]->SetError(true);
  object.values[Fid(kMask, fJa)]->SetErrorCode(QStringLiteral("B"));
  box->TransferClassFieldData(false);
  box->TransferData(true);
  box->UpdateErrorDisplay();
  EXPECT_TRUE(box->CheckBox->ShowError);
  const int before = beeps;
  QTest::mouseClick(box->CheckBox, Qt::LeftButton, {}, QPoint(6, 10));
  EXPECT_FALSE(box->CheckBox->isChecked());
  // The click is refused with exactly one beep, and the box stays unchecked.
  EXPECT_EQ(beeps, before + 1);
  const QImage shot = box->CheckBox->grab().toImage();
  int red = 0;
  // Counts strongly red pixels in the leftmost 13 columns, where the indicator is drawn. More than
  // three means the red "?" is painted.
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < std::min(13, shot.width()); ++x)
      if (shot.pixelColor(x, y).red() > 200 && shot.pixelColor(x, y).green() < 80) ++red;
  EXPECT_GT(red, 3);  // the red "?"
}

TEST_F(MaskControls, MediaFieldStoresNothing) {
  tMediaItems list;
  // The stored value holds a pointer to the list; the panel is expected to show that same list,
  // not a copy.
  object.Set<tMediaItems*>(fMedien, dtMediaItems, &list);
  auto* panel = Show<tScreenMaskMediaPanelCtrl>(MakeMaskField(fMedien));
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->Panel->GetMediaItems(), &list);
  // A store from the panel must not reach the object, so the store counter stays the same.
  const int stores = object.transfers[1];
  panel->TransferData(false);
  panel->TransferClassFieldData(true);
  EXPECT_EQ(object.transfers[1], stores);
  EXPECT_FALSE(panel->UsesCaret());
}

TEST_F(MaskControls, MemoKind) {
  object.Set<QString>(fNotiz, dtFliesstext, QStringLiteral("Zeile eins\nZeile zwei"));
  tScreenMaskField* f = MakeMaskField(fNotiz, {10, 10, 210, 110});
  // Right alignment reaches every paragraph. With word wrap the horizontal bar is always off;
  // VertScrollBar 1 keeps the vertical bar always on.
  f->HorzAlign = 2;
  f->WordWrap = 1;
  f->VertScrollBar = 1;
  auto* memo = Show<tScreenMaskMemoCtrl>(f);
  ASSERT_TRUE(memo);
  EXPECT_EQ(memo->Memo->toPlainText(), QStringLiteral("Zeile eins\nZeile zwei"));
  for (QTextBlock b = memo->Memo->document()->begin(); b.isValid(); b = b.next())
    EXPECT_TRUE(b.blockFormat().alignment() & Qt::AlignRight);
  EXPECT_EQ(memo->Memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(memo->Memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_FALSE(memo->GetModified());
  // When disabled, the memo takes the application's button colour as its background.
  memo->SetEnabled(false);
  EXPECT_EQ(memo->Memo->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Button));
}

}  // namespace

namespace {

TEST_F(MaskControls, PictureControl) {
  // The temporary directory and its files are removed when the test ends.
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("bild.png"));
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(Qt::blue);
  ASSERT_TRUE(image.save(file));
  tScreenMaskImage obj(&version);
  obj.FileName = file;
  // Reversed corners are normalised to (10,10) with size 90 by 40.
  obj.Bounds = {100, 50, 10, 10};  // reversed: placed normalised
  // With NaturalSize 1 the picture keeps its own 40 by 20 pixels, and the view does not auto-fit.
  obj.NaturalSize = 1;
  obj.CreateControl(host.get());
  ASSERT_EQ(host->Controls.size(), 1u);
  auto* ctrl = dynamic_cast<tScreenMaskImageCtrl*>(host->Controls[0]);
  ASSERT_TRUE(ctrl && ctrl->ImageView);
  EXPECT_EQ(ctrl->ImageView->geometry(), QRect(10, 10, 90, 40));
  EXPECT_EQ(ctrl->ImageView->Image().size(), QSize(40, 20));
  EXPECT_FALSE(ctrl->ImageView->AutoFit());  // own size: it fits
  // The same object builds a second control at index 1; without NaturalSize it auto-fits.
  obj.NaturalSize = 0;
  obj.CreateControl(host.get());
  EXPECT_TRUE(dynamic_cast<tScreenMaskImageCtrl*>(host->Controls[1])->ImageView->AutoFit());

  // A file that is no picture: the stored name in the message.
  const QString junk = dir.filePath(QStringLiteral("kaputt.png"));
  {
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Bytes that no image reader accepts, so loading fails.
    f.write("kein Bild");
  }
  obj.FileName = junk;
  try {
    // Loading fails with an exception. Its message starts with the stored file name followed by
    // "\n\r"; reaching the next line fails the test.
    obj.CreateControl(host.get());
    FAIL();
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Fehler beim Laden des Bildes \"%1\".\n\r").arg(junk)))
        << e.Message().toStdString();
  }
}

TEST_F(MaskControls, ClipboardCommands) {
  object.Set<QString>(fText, dtShortString, QStringLiteral("Kopie"));
  object.Set<uint8_t>(fJa, dtBoolean, 1);
  auto* text = Show<tScreenMaskStrCtrl>(MakeMaskField(fText));
  auto* box = Show<tScreenMaskCheckBoxCtrl>(MakeMaskField(fJa, {10, 40, 110, 60}));
  ASSERT_TRUE(text && box);
  // Select all, copy, then `ClearSelection`, which removes the selected text, so `HasText` turns
  // false. Paste brings "Kopie" back.
  text->SelectAll();
  EXPECT_TRUE(text->HasSelection());
  text->CopyToClipboard();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Kopie"));
  text->ClearSelection();
  EXPECT_FALSE(text->HasText());
  text->PasteFromClipboard();
  EXPECT_EQ(text->Edit()->text(), QStringLiteral("Kopie"));
  EXPECT_EQ(beeps, 0);
  // A kind without them only beeps.
  box->CutToClipboard();
  box->CopyToClipboard();
  box->PasteFromClipboard();
  box->ClearSelection();
  box->Undo();
  EXPECT_EQ(beeps, 5);
  EXPECT_TRUE(box->CheckBox->isChecked());
}

}  // namespace
