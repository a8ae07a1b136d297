#pragma once
// The fixture of the data-entry sheet tests: the class registry with the sheet classes, a
// dictionary holding the sheet's class information, a sheet whose entries and macros the tests
// set, a sheet layout whose designer events draw on a recording canvas, stored-layout bytes,
// and the application printer (a logging A4 printer with unprintable margins of 40).
#include <QString>
#include <map>
#include <memory>
#include <vector>

#include "base/fields/fieldtestsupport.h"
#include "base/stream/tvstream.h"
#include "common/testsupport.h"
#include "dataengine/forms/registerforms.h"
#include "dataengine/sheets/erfassbogen.h"
#include "dataengine/sheets/erfbgprinting.h"
#include "dataengine/sheets/erfbgprintingfield.h"
#include "dataengine/sheets/erfbgprintingobject.h"
#include "platform/printing/canvas.h"
#include "platform/printing/printerdevice.h"
#include "printing/extendedprinter.h"
#include "printing/printingservices.h"

namespace erfbgtest {

using platform::tRect;

// Little-endian layout bytes with long strings.
struct Bytes {
  QByteArray b;
  Bytes& u8(int v) { b.append(static_cast<char>(v)); return *this; }
  Bytes& u16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
  Bytes& i32(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    return u16(static_cast<int>(u & 0xFFFF)).u16(static_cast<int>(u >> 16));
  }
  // A long string of Latin-1 characters: 32-bit length, then the bytes.
  Bytes& lstr(const char* latin) {
    const QByteArray t(latin);
    i32(static_cast<int32_t>(t.size()));
    b.append(t);
    return *this;
  }
  Bytes& pstr(const char* latin) {
    const QByteArray t(latin);
    u8(static_cast<int>(t.size()));
    b.append(t);
    return *this;
  }
  Bytes& rect(int32_t l, int32_t t, int32_t r, int32_t bottom) { return i32(l).i32(t).i32(r).i32(bottom); }
  // The count byte 8 and the eight bytes of the set.
  Bytes& set(std::initializer_list<int> numbers) {
    uint8_t bytes[8] = {};
    for (int n : numbers) bytes[n / 8] |= static_cast<uint8_t>(1u << (n % 8));
    u8(8);
    for (uint8_t x : bytes) u8(x);
    return *this;
  }
  Bytes& raw(const QByteArray& r) { b.append(r); return *this; }
};

struct Entry {
  QString Code, Text, Bemerkung;
  int Zeitart = 0;
  QString EFG[6];
};

// A sheet with entries and macros set by the test; indices are page-relative as the layout
// asks for them, so the sheet adds the entry offset itself, as a bound sheet does.
class tTestSheet : public tErfassbogen {
 public:
  std::vector<Entry> Entries;
  std::vector<QString> Macros;
  int32_t Count = -1;  // GetAnzahlEintraege; -1: the number of entries
  QString FileName;

  const Entry* At(int32_t index) const {
    const int64_t i = int64_t{index} + EntryOffset - 1;
    return i >= 0 && i < static_cast<int64_t>(Entries.size()) ? &Entries[static_cast<size_t>(i)] : nullptr;
  }
  QString GetDateiname() override { return FileName; }
  QString GetCode(int32_t index) override { return At(index) ? At(index)->Code : QString(); }
  QString GetText(int32_t index) override { return At(index) ? At(index)->Text : QString(); }
  int32_t GetZeitart(int32_t, int32_t index) override { return At(index) ? At(index)->Zeitart : 0; }
  QString GetBemerkung(int32_t index) override { return At(index) ? At(index)->Bemerkung : QString(); }
  QString GetEFG(int32_t n, int32_t index) override {
    return At(index) && n >= 1 && n <= 6 ? At(index)->EFG[n - 1] : QString();
  }
  QString GetMakroKuerzel(bool running, int32_t index) override {
    return index >= 1 && index <= static_cast<int32_t>(Macros.size())
               ? (running ? QStringLiteral("L") : QStringLiteral("T")) + Macros[static_cast<size_t>(index - 1)]
               : QString();
  }
  int32_t GetAnzahlEintraege() override {
    return Count >= 0 ? Count : static_cast<int32_t>(Entries.size());
  }
};

// Registry, the dictionary with the sheet classes, and the form classes.
struct SheetFixture {
  fieldtest::Registry registry;
  fieldtest::Dictionary dictionary{false};
  SheetFixture() {
    RegisterFormularClasses();
    RegisterErfassbogenClasses();
    tErfassbogen sheet;
    dictionary.Add(sheet.CreateClassInfo());
    dictionary.Add(sheet.EntryPrototype()->CreateClassInfo());
    dictionary.Add(sheet.MacroPrototype()->CreateClassInfo());
  }
};

// A path to field nr of the element index of list listNr of the sheet.
inline std::unique_ptr<tFieldPath> ListPath(uint16_t listNr, int32_t index, uint16_t elementClass,
                                            uint16_t nr) {
  auto p = MakeStreamable<tFieldPath>(kErfassbogenClassID);
  p->AddField(MakeFieldID(kErfassbogenClassID, listNr), true, true, index);
  p->AddField(MakeFieldID(elementClass, nr), false, true, -1);
  return p;
}
inline std::unique_ptr<tFieldPath> EntryPath(int32_t index, uint16_t nr) {
  return ListPath(erfbgfield::Eintraege, index, kErfbgItemExClassID, nr);
}

// A layout whose designer events draw on a recording canvas and note invalidations.
struct TestLayout {
  tErfbgPrintingVersion Version;
  platform::tCanvasLog CanvasLog;
  platform::tRecordingCanvas Canvas{CanvasLog, platform::MM_TEXT};
  std::vector<tRect> Invalidated;
  int MapModeCalls = 0;
  TestLayout() {
    Version.DoGetCanvas = [this] { return &Canvas; };
    Version.DoInvalidateRange = [this](const tRect& r) { Invalidated.push_back(r); };
    Version.DoSetMapMode = [this] { ++MapModeCalls; };
  }
  template <class T>
  T* Add(std::unique_ptr<T> obj) {
    T* raw = obj.get();
    Version.AddObject(std::move(obj));
    return raw;
  }
};

// A data field on an entry path, made through its attributes as a designer would.
inline std::unique_ptr<tErfbgPrintingField> MakeEntryField(tErfbgPrintingVersion& v, int32_t index,
                                                           uint16_t nr, tRect bounds) {
  auto f = std::make_unique<tErfbgPrintingField>(&v);
  f->Bounds = bounds;
  f->DragRect = bounds;
  f->FontName = QStringLiteral("Arial");
  f->FontSize = 10;
  auto path = EntryPath(index, nr);
  tFormularObjectAttributesRec rec;
  rec.FieldPath = path.get();
  f->SetAttributes(MakeAttributeSet({formattr::FieldPath}), rec);
  return f;
}

inline std::unique_ptr<tErfbgPrintingSystemField> MakeSystemField(tErfbgPrintingVersion& v,
                                                                  uint8_t kind, tRect bounds) {
  auto f = std::make_unique<tErfbgPrintingSystemField>(&v);
  f->Bounds = bounds;
  f->DragRect = bounds;
  f->FontName = QStringLiteral("Arial");
  f->FontSize = 10;
  f->Transparent = 1;
  f->Kind = kind;
  return f;
}

// The application printer of a test: a logging A4 printer, unprintable margins of 40.
struct TestPrinter {
  platform::tLoggingPrinterDevice* Device = nullptr;
  std::unique_ptr<tExtendedPrinter> Printer;
  TestPrinter() {
    auto dev = std::make_unique<platform::tLoggingPrinterDevice>();
    Device = dev.get();
    Printer = std::make_unique<tExtendedPrinter>(std::move(dev));
    ApplyPrinterMargins(*Printer, tPrinterMargins{});
    SetApplicationPrinter(Printer.get());
  }
  ~TestPrinter() { SetApplicationPrinter(nullptr); }
};

// The texts drawn on a recorded page with the left end of their box (DrawTextEx logs them).
inline std::vector<platform::tCanvasCall> TextCalls(const platform::tCanvasLog& log) {
  std::vector<platform::tCanvasCall> out;
  for (const auto& c : log.Calls)
    if (c.Op == QStringLiteral("DrawTextEx")) out.push_back(c);
  return out;
}

}  // namespace erfbgtest
