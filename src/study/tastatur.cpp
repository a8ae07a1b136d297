/*
 * Reads and writes the recorder's keyboard layout as a stream of commands, keys and the layout
 * itself, and loads it from the master-data folder. Labels use a fixed five-byte form through
 * ReadLabel and WriteLabel. A load swaps in the file's class ids for command and key only while it
 * runs, then restores whatever was registered before. Each loader path returns a usable layout:
 * the default one whenever the file is missing, unreadable or damaged, after showing an error for
 * the last two cases.
 */
#include "study/tastatur.h"

#include "base/stream/tvstream.h"
#include "base/text/fileroutines.h"

#include <QFileInfo>
#include <optional>

#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/stream/exceptions.h"
#include "base/stream/objectfile.h"
#include "base/stream/streamregistry.h"
#include "base/text/delphiformat.h"
#include "masterdata/stammappaccess.h"

namespace {

constexpr int kLabelBytes = 5;
constexpr int kLabelLaenge = 4;

// A label: length byte and 4 characters in the DOS code page, always 5 bytes.
QString ReadLabel(tTVStream& s) {
  // A short read leaves the stream at its first error, or sets ReadError when there was none, and
  // yields an empty label.
  QByteArray raw = s.ReadBytes(kLabelBytes);
  if (raw.size() != kLabelBytes) {
    if (s.GetStatus() == 0) s.SetError(streamstatus::ReadError, 0);
    return QString();
  }
  // A length byte above 4 is clamped, so a stored length of 9 still gives 4 characters and never
  // reads past the five bytes.
  const int n = std::min<int>(static_cast<uint8_t>(raw[0]), kLabelLaenge);
  raw[0] = static_cast<char>(n);
  tTVMemoryStream m;
  m.SetData(raw.left(n + 1));
  return m.ReadStr();
}

void WriteLabel(tTVStream& s, const QString& text) {
  tTVMemoryStream m;
  m.WriteStr(text.left(kLabelLaenge));
  QByteArray raw = m.Data();
  // Pads with zero bytes so every label takes exactly five bytes and the fields after it stay
  // aligned.
  raw.resize(kLabelBytes, '\0');
  s.WriteBytes(raw);
}

// Swaps the registrations of 20010 and 20011 for the keyboard's classes while it lives.
class tDateiKlassen {
 public:
  tDateiKlassen() {
    // Only an existing registration is remembered; alt_ stays empty when the id was free.
    for (int i = 0; i < 2; ++i) {
      tStreamRegistration alt;
      if (UnregisterStreamClass(kIds[i], &alt)) alt_[i] = alt;
    }
    RegisterStreamClass({kCommandDateiClassID, &CreateFromStream<tCommand>});
    RegisterStreamClass({kTasteDateiClassID, &CreateFromStream<tTaste>});
  }
  ~tDateiKlassen() {
    for (int i = 0; i < 2; ++i) {
      // Drops the keyboard's own registration first, then puts back the one found on construction,
      // if any.
      UnregisterStreamClass(kIds[i]);
      if (alt_[i]) RegisterStreamClass(*alt_[i]);
    }
  }
  tDateiKlassen(const tDateiKlassen&) = delete;
  tDateiKlassen& operator=(const tDateiKlassen&) = delete;

 private:
  static constexpr uint16_t kIds[2] = {kCommandDateiClassID, kTasteDateiClassID};
  std::optional<tStreamRegistration> alt_[2];
};

}  // namespace

// ------------------------------------------------------------------ tCommand

void tCommand::Store(tTVStream& s) const {
  s.WriteU16(Wert);
  WriteLabel(s, Text);
}

void tCommand::Load(tTVStream& s) {
  Wert = s.ReadU16();
  Text = ReadLabel(s);
}

std::unique_ptr<tStreamable> tCommandlist::GetItem(tTVStream& s) {
  // Any object other than a command is refused, and the stream takes a read error unless it
  // already has one.
  auto item = s.Get();
  if (dynamic_cast<tCommand*>(item.get())) return item;
  if (s.GetStatus() == 0) s.SetError(streamstatus::ReadError, 0);
  return nullptr;
}

void tCommandlist::Load(tTVStream& s) {
  tCollection::Load(s);
  // Runs backwards so freeing an empty slot does not shift the slots still to be checked.
  for (int i = Count() - 1; i >= 0; --i)
    if (!At(i)) AtFree(i);
}

tCommand* tCommandlist::GetCommand(int i) const {
  // Positions are 1-based: 1 is the first item, 0 and anything past Count() give nullptr.
  if (i < 1 || i > Count()) return nullptr;
  return AtAs<tCommand>(i - 1);
}

// ------------------------------------------------------------------ tTaste

tTaste::tTaste(uint8_t nr) : Nr(nr), Commands(std::make_unique<tCommandlist>(10, 10)) {}
tTaste::tTaste(LoadingTag t) : tStreamable(t), Commands(std::make_unique<tCommandlist>(10, 10)) {}
tTaste::~tTaste() = default;

void tTaste::Store(tTVStream& s) const {
  s.WriteU8(Nr);
  WriteLabel(s, Text);
  s.WriteStr(Name);
  s.WriteU8(Wert);
  Commands->Store(s);
}

void tTaste::Load(tTVStream& s) {
  Nr = s.ReadU8();
  Text = ReadLabel(s);
  Name = s.ReadStr();
  Wert = s.ReadU8();
  // On an earlier error the key keeps the empty command list from its constructor.
  if (s.GetStatus() != 0) return;
  Commands = std::make_unique<tCommandlist>(kLoading);
  Commands->Load(s);
}

// ------------------------------------------------------------------ tTastenliste

std::unique_ptr<tStreamable> tTastenliste::GetItem(tTVStream& s) {
  auto item = s.Get();
  if (dynamic_cast<tTaste*>(item.get())) return item;
  if (s.GetStatus() == 0) s.SetError(streamstatus::ReadError, 0);
  return nullptr;
}

void tTastenliste::Load(tTVStream& s) {
  tCollection::Load(s);
  // Removes the empty slots left by refused items, back to front for the same reason as the
  // command list.
  for (int i = Count() - 1; i >= 0; --i)
    if (!At(i)) AtFree(i);
}

tTaste* tTastenliste::GetTaste(int nr) const {
  // Numbers are 1-based and limited to 255 as well as to the list's size.
  if (nr < 1 || nr > 255 || nr > Count()) return nullptr;
  return AtAs<tTaste>(nr - 1);
}

// ------------------------------------------------------------------ tTastatur

tTastatur::tTastatur()
    : Tasten(std::make_unique<tTastenliste>(kTastenAnzahl, 0)), ZATasten(std::make_unique<tZATastenListe>()) {
  // Keys are numbered 1 to 30, so key number nr sits at list position nr.
  for (int nr = 1; nr <= kTastenAnzahl; ++nr) Tasten->Insert(std::make_unique<tTaste>(static_cast<uint8_t>(nr)));
}

tTastatur::tTastatur(LoadingTag t)
    : tStreamable(t),
      Tasten(std::make_unique<tTastenliste>(kTastenAnzahl, 0)),
      ZATasten(std::make_unique<tZATastenListe>()) {}

tTastatur::~tTastatur() = default;

void tTastatur::Store(tTVStream& s) const {
  s.WriteStr(Name);
  s.WriteU8(Erste);
  s.WriteU8(Letzte);
  s.WriteU8(Zustand);
  s.WriteU8(Anzahl);
  s.WriteU8(Byte1);
  s.WriteU8(Byte2);
  Tasten->Store(s);
  ZATasten->Store(s);
}

void tTastatur::Load(tTVStream& s) {
  Name = s.ReadStr();
  Erste = s.ReadU8();
  Letzte = s.ReadU8();
  Zustand = s.ReadU8();
  // Whatever state was stored, a loaded layout always starts in state 0.
  Zustand = 0;
  Anzahl = s.ReadU8();
  Byte1 = s.ReadU8();
  Byte2 = s.ReadU8();
  if (s.GetStatus() != 0) return;
  Tasten = std::make_unique<tTastenliste>(kLoading);
  Tasten->Load(s);
  if (s.GetStatus() != 0) return;
  // An older file may end after the key list; the layout then gets an empty time-kind list instead
  // of a read error.
  if (s.GetPosition() >= s.GetSize()) {
    ZATasten = std::make_unique<tZATastenListe>();
    return;
  }
  ZATasten = std::make_unique<tZATastenListe>(kLoading);
  ZATasten->Load(s);
}

tTaste* tTastatur::GetTaste(int index, bool zweiteEbene, int offset) const {
  int nr = index + offset;
  // The second level ignores the offset: with first 1 and last 30, index 5 becomes key 35, which
  // gives nullptr unless the count is above 34.
  if (zweiteEbene && index >= Erste) nr = index + (Letzte - Erste + 1);
  if (nr < 1 || nr > Anzahl) return nullptr;
  return Tasten->GetTaste(nr);
}

// ------------------------------------------------------------------ loading

std::unique_ptr<tTastatur> LoadTastaturbelegung() {
  const tStammAppAccess* app = StammAppAccess();
  const QString ordner = app ? app->GetStammdatenPfad() : QString();
  // Without a master-data folder there is no file to read, so the default layout is returned.
  if (ordner.isEmpty()) return std::make_unique<tTastatur>();
  return LoadTastaturbelegung(FindFileAnyCase(ordner + QLatin1String(kTastaturDatei)));
}

std::unique_ptr<tTastatur> LoadTastaturbelegung(const QString& fileName) {
  if (!QFileInfo(fileName).isFile()) return std::make_unique<tTastatur>();
  // The fields of one layout, without header and class id.
  tObjectFileLayout layout;
  layout.ReadRoot = [](tTVStream& s) -> std::unique_ptr<tStreamable> {
    auto t = std::make_unique<tTastatur>(kLoading);
    t->Load(s);
    return t;
  };
  std::unique_ptr<tTastatur> tastatur;
  int16_t status = 0;
  {
    // Scoped so the usual class ids are back before any error is shown or the result is returned.
    tDateiKlassen klassen;
    try {
      tObjectFileResult r = LoadObjectFileOf<tTastatur>(fileName, layout);
      // A failed load that carries no status of its own still counts as a read error.
      status = r.Ok() ? 0 : (r.Status != 0 ? r.Status : streamstatus::ReadError);
      tastatur = r.Ok() ? TakeRoot<tTastatur>(r) : std::make_unique<tTastatur>(kLoading);
    } catch (const Exception&) {
      tastatur.reset();
    }
  }
  // Only an exception leaves no layout; it is reported with language text 2655.
  if (!tastatur) {
    ShowError(GetLanguageText(2655));
    return std::make_unique<tTastatur>();
  }
  if (status != 0) {
    ShowError(DelphiFormat(QStringLiteral("Fehler (%D) beim Laden der Tastaturbelegung."), {QVariant(status)}));
    return std::make_unique<tTastatur>();
  }
  return tastatur;
}

void RegisterTastaturClasses() {
  // Registers the ids used inside the study file, unlike the file ids mapped only during a load.
  RegisterStreamClass({kCommandClassID, &CreateFromStream<tCommand>});
  RegisterStreamClass({kTasteClassID, &CreateFromStream<tTaste>});
  RegisterStreamClass({kTastaturClassID, &CreateFromStream<tTastatur>});
}
