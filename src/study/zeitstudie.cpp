// The study file: storing, the version-dependent load and the loader.
#include "study/zeitstudie.h"

#include <cmath>

#include "base/fields/beschreibung.h"
#include "base/fields/classinfo.h"
#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/stream/cachedstream.h"
#include "base/stream/streamdirectory.h"
#include "masterdata/grundwerte.h"
#include "masterdata/lgeinstellung.h"
#include "masterdata/parameter.h"
#include "media/mediaitem.h"
#include "platform/hooks.h"
#include "study/aabemerkungen.h"
#include "study/ablauftext.h"
#include "study/agendaitem.h"
#include "study/aktdaten.h"
#include "study/aplatzliste.h"
#include "study/deckblatt.h"
#include "study/freiesdeckblatt.h"
#include "study/kwsfile.h"
#include "study/messpunkt.h"
#include "study/protokollliste.h"
#include "study/studieninfo.h"
#include "study/textstudie.h"
#include "study/zaanteil.h"
#include "study/zuszeiten.h"
#include "study/studyfloat.h"

namespace {

const QString kKennung = QStringLiteral("BRELOX KWS ");
const QString kSubversionInfo = QStringLiteral(" SUBVERSIONINFO ");
constexpr uint8_t kSubversion = 1;

tTextStudieLoader& TextStudieLoader() {
  static tTextStudieLoader reader;
  return reader;
}

// Where the study's data end: the start of the stream directory when the stream ends in a
// directory trailer, else the end of the stream. A trailer that points outside the stream
// is damage (read error).
int64_t DatenEnde(tTVStream& s) {
  const int64_t size = s.GetSize();
  if (size < tStreamDirectory::kTrailerSize) return size;
  const int64_t pos = s.GetPosition();
  s.SetPosition(size - tStreamDirectory::kTrailerSize);
  const uint32_t start = s.ReadU32();
  const QByteArray marker = s.ReadBytes(8);
  s.SetPosition(pos);
  if (marker != tStreamDirectory::Marker()) return size;
  if (start < pos || start > size - tStreamDirectory::kTrailerSize) {
    s.SetError(streamstatus::ReadError, 0);
    return size;
  }
  return start;
}

// The error detail of a stream: the cached stream's own, else that of its file.
uint16_t FehlerDetail(const tCachedStream& s) {
  if (s.Status != 0 || !s.FileStream) return s.ErrorInfo;
  return s.FileStream->ErrorInfo;
}

template <class T>
std::unique_ptr<T> LoadFelder(tTVStream& s) {
  auto obj = std::make_unique<T>(kLoading);
  if (s.GetStatus() == 0) obj->Load(s);
  return obj;
}

}  // namespace

// ------------------------------------------------------------------ construction

tZeitstudie::tZeitstudie(bool mitAblauftexten) {
  ErzeugeLeereTeile();
  if (mitAblauftexten) Ablauftexte = std::make_unique<tAblauftextListe>(20, 20);
  LoadDefaultGrundwerte(Grundwerte.get());
  Grundwerte->SetOptionBit3(false);
  LoadDefaultLGEinstellung(LGEinstellung.get());
  LoadDefaultParameters(Parameter.get());
  SelectAPlatzNr(1);
  if (ClassDictionaryAccess()) FreiesDeckblatt = MakeStreamable<tFreiesDeckblatt>(this);
  Modified = 0;
}

tZeitstudie::tZeitstudie(LoadingTag t) : tStreamable(t) { ErzeugeLeereTeile(); }

tZeitstudie::~tZeitstudie() = default;

void tZeitstudie::ErzeugeLeereTeile() {
  PackReal48(1.0L, Menge);
  Grundwerte = std::make_unique<tGrundwerte>();
  LGEinstellung = std::make_unique<tLGEinstellung>();
  Parameter = std::make_unique<tParameter>();
  KWSFile = std::make_unique<tKWSFile>();
  APlaetze = std::make_unique<tAPlatzListe>();
  ZyklusDefinitionen = std::make_unique<tCollection>(1, 1);
  Perioden = std::make_unique<tCollection>(1, 1);
  AAHistory = std::make_unique<tAAHistory>();
  Protokoll = std::make_unique<tTaluProtokollListe>(10, 10);
  Deckblatt = std::make_unique<tDeckblatt>();
  Beschreibung = std::make_unique<tBeschreibung>();
  Bemerkungen = std::make_unique<tAABemerkungen>(10, 10);
  ZusZeitenTrg = std::make_unique<tZusZeitenListe>(10, 10);
  ZusZeitenTg = std::make_unique<tZusZeitenListe>(10, 10);
  StudienInfo = std::make_unique<tStudienInfo>();
}

// ------------------------------------------------------------------ storing

void tZeitstudie::Store(tTVStream& s) const {
  tStreamDirectory dir;
  s.WriteStr((Ablauftexte ? QStringLiteral("BRELOX KWS 2.10") : QStringLiteral("BRELOX KWS 2.11")) +
             kSubversionInfo);
  s.WriteU8(kSubversion);
  s.Write(Menge.data(), static_cast<int32_t>(Menge.size()));
  s.WriteU8(MitZusatzzeiten);
  s.WriteLongStr(KostenstellenCode);
  const int pos = AktAPlatz ? APlaetze->IndexOfAPlatz(AktAPlatz->GetNr()) : 0;
  s.WriteU16(pos > 0 ? static_cast<uint16_t>(pos) : AktAPlatzPos);
  s.WriteU32(DateiWertA);
  s.WriteU32(DateiWertB);
  dir.PutNamed(QStringLiteral("Studieninfo"), *StudienInfo, s);
  s.WriteU16(StudienDateiWort);
  Grundwerte->Store(s);
  LGEinstellung->Store(s);
  s.Put(Parameter.get());
  if (Ablauftexte) dir.PutNamed(QStringLiteral("Ablauftexte"), *Ablauftexte, s);
  ZyklusDefinitionen->Store(s);
  APlaetze->Store(s);
  Perioden->Store(s);
  AAHistory->Store(s);
  Protokoll->Store(s);
  s.WriteU8(StudienDateiByte);
  dir.PutNamed(QStringLiteral("Deckblatt"), *Deckblatt, s);
  dir.PutNamed(QStringLiteral("Bemerkungsseite"), *Beschreibung, s);
  Bemerkungen->Store(s);
  ZusZeitenTrg->Store(s);
  ZusZeitenTg->Store(s);
  Deckblatt->GetMediaItems()->Store(s);
  s.WriteU8(Erfassungstyp);
  if (FreiesDeckblatt) FreiesDeckblatt->Store(s);
  s.Put(KWSFile.get());
  dir.Store(s);
}

int16_t tZeitstudie::Speichern(const QString& fileName) {
  // The file is written as the parts are stored, through a buffer: a large study is never
  // held in memory whole (fresh memory of tens of megabytes costs more to touch than to fill).
  tFramedFileWriter s(fileName);
  if (s.GetStatus() == 0) Store(s);
  const int16_t status = s.Close();
  if (status == 0) ClearModified();
  return status;
}

// ------------------------------------------------------------------ loading

void tZeitstudie::Load(tTVStream& s) {
  Version.clear();
  if (s.GetStatus() != 0) return;
  const int64_t datenEnde = DatenEnde(s);
  if (s.GetStatus() != 0) return;
  const auto amEnde = [&] { return s.GetPosition() >= datenEnde; };

  // 1, 2: header and sub-version block.
  QString kopf = s.ReadStr();
  uint8_t subversion = 0;
  if (const qsizetype i = kopf.indexOf(kSubversionInfo); i >= 0) {
    subversion = s.ReadU8();
    kopf.remove(i, kSubversionInfo.size());
  }
  const bool mitBlock = subversion >= 1;
  if (mitBlock) {
    s.Read(Menge.data(), static_cast<int32_t>(Menge.size()));
    MitZusatzzeiten = s.ReadU8();
    KostenstellenCode = s.ReadLongStr();
  }
  if (s.GetStatus() != 0) return;
  if (!kopf.startsWith(kKennung) || kopf.size() != 15) {
    s.SetError(streamstatus::OpenError, 0);
    return;
  }
  const QString version = kopf.right(4);
  const bool alt = version < QStringLiteral("2.00");

  // 3: position, file values, study information, study-file word, basic values.
  AktAPlatzPos = s.ReadU16();
  DateiWertA = s.ReadU32();
  DateiWertB = s.ReadU32();
  StudienInfo = LoadFelder<tStudienInfo>(s);
  StudienDateiWort = s.ReadU16();
  Grundwerte = LoadFelder<tGrundwerte>(s);
  if (alt) {
    tGrundwerte vorgabe;
    LoadDefaultGrundwerte(&vorgabe);
    Grundwerte->Byte1 = vorgabe.Byte1;
  }
  if (s.GetStatus() != 0) return;

  // 4: rating settings and surcharge parameters.
  LGEinstellung = LoadFelder<tLGEinstellung>(s);
  if (s.GetStatus() != 0) return;
  Parameter = LoadParameter(&s);
  if (!Parameter || s.GetStatus() != 0) {
    if (s.GetStatus() == 0) s.SetError(streamstatus::ReadError, 0);
    Parameter = std::make_unique<tParameter>();
    return;
  }
  // The old switch is bit 0 of the option word as stored, before the shift below.
  const bool altSchalter = Parameter->GetAltSchalter();
  if (alt) Parameter->ShiftOptionenAlt();
  if (!mitBlock) {
    PackReal48(Parameter->GetAltFaktor(), Menge);
    MitZusatzzeiten = altSchalter ? 1 : 0;
    Parameter->Herkunft = kHerkunftIndividuell;
  }

  // 5: sequence texts.
  if (version == QStringLiteral("1.11") || version == QStringLiteral("2.11"))
    Ablauftexte = std::make_unique<tAblauftextListe>(20, 20);
  else
    Ablauftexte = LoadFelder<tAblauftextListe>(s);
  if (s.GetStatus() != 0) return;

  // 6: cycle definitions and work places.
  ZyklusDefinitionen = LoadFelder<tCollection>(s);
  if (s.GetStatus() != 0) return;
  APlaetze = LoadFelder<tAPlatzListe>(s);
  if (s.GetStatus() != 0) return;
  if (AktAPlatzPos == 0 || AktAPlatzPos > APlaetze->Count()) AktAPlatzPos = 1;

  // 7: periods, section history, change protocol.
  Perioden = LoadFelder<tCollection>(s);
  if (s.GetStatus() != 0) return;
  AAHistory = LoadFelder<tAAHistory>(s);
  if (s.GetStatus() != 0) return;
  tProtokollListeAlt altProtokoll;
  if (alt)
    altProtokoll.Load(s);
  else
    Protokoll = LoadFelder<tTaluProtokollListe>(s);
  if (s.GetStatus() != 0) return;

  // 8: the oldest numbering of the time kinds.
  if (version == QStringLiteral("1.00")) {
    Ablauftexte->ConvertZeitartenAlt();
    APlaetze->ConvertZeitartenAlt(&ConvertZANrAlt);
    altProtokoll.ConvertZeitartenAlt(&ConvertZANrAlt);
    AAHistory->FreeAll();
  }

  // 9: study-file byte.
  StudienDateiByte = amEnde() ? 1 : s.ReadU8();

  // 10: optional parts of old files.
  bool deckblattGelesen = false;
  if (alt) {
    deckblattGelesen = LeseAngehaengteTeile(s, datenEnde, false);
    if (s.GetStatus() != 0) return;
  }

  // 11, 12: cover sheet, description, remarks, additional times.
  if (!amEnde() && !alt)
    Deckblatt = LoadFelder<tDeckblatt>(s);
  else if (!deckblattGelesen)
    Deckblatt = std::make_unique<tDeckblatt>();
  if (s.GetStatus() != 0) return;
  Beschreibung = !amEnde() && !alt ? LoadFelder<tBeschreibung>(s) : std::make_unique<tBeschreibung>();
  if (s.GetStatus() != 0) return;
  Bemerkungen = !amEnde() && !alt ? LoadFelder<tAABemerkungen>(s) : std::make_unique<tAABemerkungen>(10, 10);
  if (s.GetStatus() != 0) return;
  ZusZeitenTrg = !amEnde() && !alt ? LoadFelder<tZusZeitenListe>(s) : std::make_unique<tZusZeitenListe>(10, 10);
  if (s.GetStatus() != 0) return;
  ZusZeitenTg = !amEnde() && !alt ? LoadFelder<tZusZeitenListe>(s) : std::make_unique<tZusZeitenListe>(10, 10);
  if (s.GetStatus() != 0) return;

  // 13: media items.
  std::unique_ptr<tMediaItems> medien;
  if (!amEnde() && !alt) {
    if (version == QStringLiteral("2.00")) {
      LoadOLESaverOld(s);
    } else {
      auto gelesen = tMediaItems::LoadMediaItems(&s);
      if (auto* m = dynamic_cast<tMediaItems*>(gelesen.get())) {
        gelesen.release();
        medien.reset(m);
      }
    }
  }
  if (s.GetStatus() != 0) return;
  Deckblatt->SetMediaItems(medien ? std::move(medien) : std::make_unique<tMediaItems>());

  // 14, 15: recording type; option bit 2 of the basic values.
  if (amEnde() || alt)
    Erfassungstyp = alt ? 5 : 0;
  else
    Erfassungstyp = s.ReadU8();
  if (!Grundwerte->GetOptionBit3() && (Erfassungstyp != 0 || !APlaetze->HasAblaufabschnitte()))
    Grundwerte->SetOptionBit2(false);

  // 16: free cover sheet and file record. The free cover sheet is stored as fields without
  // class id: anything but the file record's class id at this place is one.
  KWSFile = std::make_unique<tKWSFile>();
  FreiesDeckblatt.reset();
  bool neuesFreiesDeckblatt = true;
  // With parts appended after the directory the trailer no longer closes the stream; the
  // directory is then found where it starts.
  const auto amVerzeichnis = [&] {
    return datenEnde == s.GetSize() && tStreamDirectory::DirectoryEndAt(s) >= 0;
  };
  if (!amEnde() && !alt && !amVerzeichnis()) {
    const int64_t pos = s.GetPosition();
    const uint16_t id = s.ReadU16();
    s.SetPosition(pos);
    bool mitDateiSatz = true;
    if (id != kKWSFileClassID) {
      auto frei = std::make_unique<tFreiesDeckblatt>(kLoading);
      frei->Load(s);
      if (s.GetStatus() != 0) return;
      frei->InitAfterLoad(this);
      FreiesDeckblatt = std::move(frei);
      neuesFreiesDeckblatt = false;
      mitDateiSatz = !amEnde() && !amVerzeichnis();
    }
    if (mitDateiSatz) {
      auto record = s.GetAs<tKWSFile>();
      if (!record) {
        if (s.GetStatus() == 0) s.SetError(streamstatus::ReadError, 0);
        return;
      }
      KWSFile = std::move(record);
    }
  }
  if (neuesFreiesDeckblatt && ClassDictionaryAccess()) FreiesDeckblatt = MakeStreamable<tFreiesDeckblatt>(this);
  if (s.GetStatus() == 0 && !alt && s.GetPosition() < datenEnde) LeseTeileNachDemVerzeichnis(s, datenEnde);
  // The parts end where the directory starts (old files may leave bytes unread): parts that
  // overran it are damage.
  if (s.GetStatus() == 0 && s.GetPosition() > datenEnde) s.SetError(streamstatus::ReadError, 0);
  if (s.GetStatus() != 0) return;

  Version = version;
  NachDemLaden(alt, altProtokoll);
}

bool tZeitstudie::LeseAngehaengteTeile(tTVStream& s, int64_t ende, bool uebernommen) {
  bool deckblattGelesen = false;
  for (int teil = 0; teil < 2 && s.GetPosition() < ende && s.GetStatus() == 0; ++teil) {
    const uint16_t id = s.ReadU16();
    if (id == kAblauftextListeClassID) {
      auto liste = LoadFelder<tAblauftextListe>(s);
      if (s.GetStatus() == 0) UebernehmeAblauftexte(*liste);
    } else if (id == kDeckblattClassID) {
      // An old file's own sheet replaces the fields. A sheet after the directory is another
      // study's, taken over: only empty fields take its text, the dates and recording texts
      // stay the raw data's own, and the evaluation results (16 to 42) belong to the other
      // study. The sheet keeps its media items.
      auto blatt = LoadFelder<tDeckblatt>(s);
      if (s.GetStatus() == 0 && !uebernommen) {
        for (int nr = 1; nr <= kDeckblattFelder; ++nr) Deckblatt->SetFeldText(nr, blatt->GetFeld(nr));
      } else if (s.GetStatus() == 0) {
        for (int nr = 1; nr <= kDeckblattFelder; ++nr)
          if (!IstEigenesRohdatenFeld(nr) && Deckblatt->GetFeld(nr).isEmpty())
            Deckblatt->SetFeldText(nr, blatt->GetFeld(nr));
        Deckblatt->ClearAuswertung();
        DatenAusPerioden(true);
      }
      deckblattGelesen = true;
    }
  }
  return deckblattGelesen;
}

void tZeitstudie::LeseTeileNachDemVerzeichnis(tTVStream& s, int64_t datenEnde) {
  // Raw data received with "Übernahme in Urdaten" carry the open study's sequence texts and
  // cover sheet after the device's directory, which then no longer closes the stream. Bytes
  // after the file record are therefore read only when the data do not end in a trailer and
  // a whole directory starts right there; anything else is damage.
  const int64_t size = s.GetSize();
  const int64_t nachVerzeichnis = datenEnde == size ? tStreamDirectory::DirectoryEndAt(s) : -1;
  if (nachVerzeichnis < 0) {
    s.SetError(streamstatus::ReadError, 0);
    return;
  }
  // The parts run to the end of the stream, where a read that is cut short goes unnoticed:
  // they are read from a copy with one byte more, so a part that runs past the end leaves
  // the copy's position beyond it.
  s.SetPosition(nachVerzeichnis);
  const int64_t laenge = size - nachVerzeichnis;
  tTVMemoryStream teile;
  teile.ConvertOem = s.ConvertOem;
  teile.SetData(s.ReadBytes(static_cast<int32_t>(laenge)) + QByteArray(1, '\0'));
  LeseAngehaengteTeile(teile, laenge, true);
  if (teile.GetStatus() != 0)
    s.SetError(teile.GetStatus(), teile.ErrorInfo);
  else if (teile.GetPosition() > laenge)
    s.SetError(streamstatus::ReadError, 0);
  s.SetPosition(size);
}

void tZeitstudie::NachDemLaden(bool alt, const tProtokollListeAlt& altProtokoll) {
  if (alt) {
    APlaetze->ConvertToTalu();
    Protokoll = altProtokoll.CreateTaluProtokollListe();
    KehrwertBZM();
  }
  APlaetze->Connect(Ablauftexte.get(), Grundwerte.get(), LGEinstellung.get(), Protokoll.get(),
                    ZyklusDefinitionen.get());
  SetErfassungstyp(Erfassungstyp);
  AktAPlatz = nullptr;
  if (tAPlatz* ap = APlaetze->GetAPlatz(AktAPlatzPos)) SetAktAPlatz(ap);
  ClearModified();
  if (alt) DeckblattAusPerioden();
  APlaetze->UebertrageAKBZM();
  for (int i = 1; i <= APlaetze->Count(); ++i)
    if (tAPlatz* ap = APlaetze->GetAPlatz(i)) ap->RebuildAblaufabschnitte();
  APlaetze->ResetLGAuffuellen();
  APlaetze->LGAuffuellen();
}

void tZeitstudie::KehrwertBZM() {
  bool gefragt = false;
  bool kehrwert = false;
  for (int i = 1; i <= APlaetze->Count(); ++i) {
    tAPlatz* ap = APlaetze->GetAPlatz(i);
    tMPListe* mp = ap ? ap->GetMPListe() : nullptr;
    if (!mp) continue;
    for (int k = 1; k <= mp->Count(); ++k) {
      tMesspunkt* p = mp->GetMesspunkt(k);
      if (!p || !(p->GetBZM() < 0.0f)) continue;
      if (!gefragt) {
        gefragt = true;
        kehrwert = AskYesNo(QStringLiteral(
            "Einige oder alle Meßpunkte der Zeitstudie wurden mit aktivierter Einstellung \"1/BZM\" "
            "aufgenommen.\r\rSoll in diesen Fällen wirklich der Kehrwert für BZM eingetragen werden?"));
      }
      const float bzm = p->GetBZM();
      p->SetBZM(kehrwert ? std::fabs(1.0f / bzm) : std::fabs(bzm));
      SetModified(true);
    }
  }
}

bool tZeitstudie::IstEigenesRohdatenFeld(int nr) {
  // The recording's dates (9, 12, 14) and recording texts (47, 48). The quantities 13 and 15
  // describe the work and come over like every other descriptive field.
  return nr == 9 || nr == 12 || nr == 14 || nr == 47 || nr == 48;
}

bool tZeitstudie::DatenAusPerioden(bool nurLeere) {
  if (Perioden->Count() < 1) return false;
  const auto* erste = Perioden->AtAs<tAgendaItem>(0);
  const auto* letzte = Perioden->AtAs<tAgendaItem>(Perioden->Count() - 1);
  if (!erste || !letzte) return false;
  const QString bis = GetLanguageText(907);
  const QString start = erste->GetStartDatumStr() + QLatin1Char(' ') + bis + QLatin1Char(' ') +
                        erste->GetStartZeitStr().chopped(3);
  const QString ende = letzte->GetEndeDatumStr() + QLatin1Char(' ') + bis + QLatin1Char(' ') +
                       letzte->GetEndeZeitStr().chopped(3);
  const auto setze = [&](int nr, const QString& text) {
    if (!nurLeere || Deckblatt->GetFeld(nr).isEmpty()) Deckblatt->SetFeld(nr, text);
  };
  setze(9, erste->GetStartDatumStr());
  setze(12, start);
  setze(14, ende);
  return true;
}

void tZeitstudie::DeckblattAusPerioden() {
  if (!DatenAusPerioden(false)) return;
  Deckblatt->SetFeld(47, GetLanguageText(Protokoll->Count() > 0 ? 1016 : 1015));
  Deckblatt->SetLGInfo(*LGEinstellung);
  Deckblatt->ClearAuswertung();
}

// ------------------------------------------------------------------ the loader

std::unique_ptr<tCachedStream> OpenZeitstudieStream(const QString& fileName, uint16_t mode) {
  return std::make_unique<tCachedStream>(fileName, mode, true, true);
}

std::unique_ptr<tZeitstudie> LoadZeitstudie(const QString& fileName, bool quiet, bool& ok) {
  ok = false;
  auto s = OpenZeitstudieStream(fileName, tTVFileStream::ModeRead);
  if (s->GetStatus() == streamstatus::ChecksumError)
    throw EZeitstudieGeaendert(QStringLiteral("Die Zeitstudie ") + fileName +
                               QStringLiteral(" wurde unzulässig geändert.\rDie Datei kann nicht mehr gelesen werden."));
  auto studie = std::make_unique<tZeitstudie>(kLoading);
  try {
    studie->Load(*s);
  } catch (const Exception&) {
    // Damaged contents that a part could not take: the same as a read error.
    if (s->GetStatus() == 0) s->SetError(streamstatus::ReadError, 0);
  }
  ok = s->GetStatus() == 0;
  if (ok) return studie;
  studie.reset();
  const uint16_t detail = FehlerDetail(*s);
  s.reset();
  if (detail == 1 || detail == 2) return nullptr;
  if (const QString teil = KeineZahlTeilText(detail); !teil.isEmpty()) {
    // A study file with a float that is no number: refused as the text readers refuse one,
    // saying which part could not be read, and naming the file.
    if (!quiet) ShowError(GetLanguageText(1227) + QLatin1Char('\r') + teil + FileAndReason(fileName, QString()));
    return nullptr;
  }
  return LoadTextStudie(std::make_unique<tZeitstudie>(true), fileName, quiet);
}

std::unique_ptr<tZeitstudie> LoadTextStudie(std::unique_ptr<tZeitstudie> studie, const QString& fileName,
                                            bool quiet) {
  if (TextStudieLoader()) return TextStudieLoader()(std::move(studie), fileName, quiet);
  return LeseTextStudie(std::move(studie), fileName, quiet);
}

void SetTextStudieLoader(tTextStudieLoader reader) {
  platform::noteHook("SetTextStudieLoader", static_cast<bool>(reader));
  TextStudieLoader() = std::move(reader);
}
