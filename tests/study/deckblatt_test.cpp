// Cover sheet, periods, study information and file record: fields and their stored forms.
#include <gtest/gtest.h>

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "base/lang/languagetexts.h"
#include "common/testsupport.h"
#include "masterdata/lgeinstellung.h"
#include "media/mediaitem.h"
#include "study/agendaitem.h"
#include "study/deckblatt.h"
#include "study/kwsfile.h"
#include "study/studieninfo.h"
#include "studysupport.h"

using namespace studysupport;

namespace {

class Deckblatt : public ::testing::Test {
 protected:
  // Only prepares the shared study units once; each test builds its own cover sheet.
  void SetUp() override { PrepareOnce(); }
};

TEST_F(Deckblatt, FieldsAndClearing) {
  tDeckblatt d;
  // Count stays kDeckblattFelder; fields are numbered 1..kDeckblattFelder, so 0 and 130 read empty
  // and writing them adds nothing.
  EXPECT_EQ(d.Count(), kDeckblattFelder);
  EXPECT_TRUE(d.GetFeld(0).isEmpty());
  EXPECT_TRUE(d.GetFeld(130).isEmpty());
  d.SetFeld(0, QStringLiteral("nie"));
  d.SetFeld(130, QStringLiteral("nie"));
  EXPECT_EQ(d.Count(), kDeckblattFelder);

  // SetFeld trims both ends and an all-blank text becomes empty; the tDeckblattFeld constructor
  // trims too but keeps inner spaces.
  d.SetFeld(5, QStringLiteral("  x  "));
  EXPECT_EQ(d.GetFeld(5), QStringLiteral("x"));
  d.SetFeld(6, QStringLiteral("    "));
  EXPECT_TRUE(d.GetFeld(6).isEmpty());
  EXPECT_EQ(tDeckblattFeld(QStringLiteral(" a b ")).Text, QStringLiteral("a b"));

  // Each field holds its own number, so after clearing the surviving numbers show exactly which
  // range was wiped.
  for (int nr = 1; nr <= kDeckblattFelder; ++nr) d.SetFeld(nr, QString::number(nr));
  // ClearAuswertung empties 16 through 42; 15 and 43 check both bounds.
  d.ClearAuswertung();
  EXPECT_EQ(d.GetFeld(15), QStringLiteral("15"));
  EXPECT_TRUE(d.GetFeld(16).isEmpty());
  EXPECT_TRUE(d.GetFeld(42).isEmpty());
  EXPECT_EQ(d.GetFeld(43), QStringLiteral("43"));
  // ClearFelder(false) empties fields 1 to 129 except 47 and 48, which only ClearFelder(true)
  // empties as well.
  d.ClearFelder(false);
  EXPECT_TRUE(d.GetFeld(1).isEmpty());
  EXPECT_TRUE(d.GetFeld(129).isEmpty());
  EXPECT_EQ(d.GetFeld(47), QStringLiteral("47"));
  EXPECT_EQ(d.GetFeld(48), QStringLiteral("48"));
  d.ClearFelder(true);
  EXPECT_TRUE(d.GetFeld(47).isEmpty());
  EXPECT_TRUE(d.GetFeld(48).isEmpty());
}

TEST_F(Deckblatt, RatingDescriptionAndSearch) {
  tDeckblatt d;
  tLGEinstellung lg;
  lg.AuffuellModus = 3;
  // For variants 0 to 3 field 48 is the fill-mode text followed by language text 1017 + variant;
  // variant 4 adds nothing.
  for (uint16_t v : {0, 1, 2, 3, 4}) {
    lg.AuffuellVariante = v;
    d.SetLGInfo(lg);
    QString modus;
    GetLGAuffuellenModusText(3, true, false, modus);
    EXPECT_EQ(d.GetFeld(48), modus + (v <= 3 ? GetLanguageText(1017 + v) : QString())) << v;
  }
  d.SetFeld(70, QStringLiteral("Müller"));
  // With the ignore-case flag "MÜLL" finds "Müller", without it only "üll" does; a hit gives 0
  // here and a miss -1.
  EXPECT_EQ(d.SearchText(QStringLiteral("MÜLL"), true), 0);
  EXPECT_EQ(d.SearchText(QStringLiteral("MÜLL"), false), -1);
  EXPECT_EQ(d.SearchText(QStringLiteral("üll"), false), 0);
}

TEST_F(Deckblatt, StoredFormIsTheCollectionOfItsFields) {
  tDeckblatt d;
  d.SetFeld(1, QStringLiteral("AB"));
  const QByteArray bytes = StoreBytes(d);
  // A collection header of three u16 values (129, 129, 10), then each of the 129 fields as tag
  // 21000, a length byte and its characters; empty fields are tag plus a zero length.
  QByteArray expected = u16(129) + u16(129) + u16(10) + u16(21000) + u8(2) + "AB";
  for (int nr = 2; nr <= 129; ++nr) expected += u16(21000) + u8(0);
  EXPECT_EQ(bytes, expected);

  tTVMemoryStream s;
  s.SetData(bytes);
  // kLoading builds an object for Load to fill; storing it again must give the same bytes.
  tDeckblatt back(kLoading);
  back.Load(s);
  EXPECT_EQ(s.GetStatus(), 0);
  EXPECT_EQ(back.GetFeld(1), QStringLiteral("AB"));
  EXPECT_EQ(StoreBytes(back), bytes);
}

TEST_F(Deckblatt, ForeignItemsAreRefused) {
  // Two items: a field and a period, which is no field.
  QByteArray data = u16(2) + u16(2) + u16(10) + u16(21000) + u8(1) + "Z" + u16(20022) + QByteArray(16, '\0');
  tTVMemoryStream s;
  s.SetData(data);
  tDeckblatt d(kLoading);
  d.Load(s);
  // Load stops at the foreign item with ReadError, but the field read before it stays, the count
  // is unchanged and field 2 is empty.
  EXPECT_EQ(s.GetStatus(), streamstatus::ReadError);
  EXPECT_EQ(d.Count(), kDeckblattFelder);
  EXPECT_EQ(d.GetFeld(1), QStringLiteral("Z"));
  EXPECT_TRUE(d.GetFeld(2).isEmpty());
}

TEST_F(Deckblatt, FieldDescriptionsAndTransfer) {
  tDeckblatt d;
  EXPECT_EQ(d.GetClassCaption(), QStringLiteral("Deckblatt"));
  auto ci = d.CreateClassInfo();
  ASSERT_TRUE(ci);
  EXPECT_EQ(ci->ClassID, kDeckblattClassID);
  // 130 descriptions: fields 1..129 plus the media container, which takes number 131, leaving no
  // description for 130.
  EXPECT_EQ(ci->Count(), 130);
  // MakeFieldID combines the class ID and the field number into the ID the class info is searched
  // by.
  auto* f1 = dynamic_cast<tClassField*>(ci->FindFieldByID(MakeFieldID(kDeckblattClassID, 1)));
  ASSERT_TRUE(f1);
  EXPECT_EQ(f1->GetName(), QStringLiteral("Ablage"));
  EXPECT_EQ(f1->DataType, dtPShortString);
  EXPECT_EQ(f1->GetLength(), 255);
  auto* f113 = ci->FindFieldByID(MakeFieldID(kDeckblattClassID, 113));
  ASSERT_TRUE(f113);
  EXPECT_EQ(f113->GetName(), QStringLiteral("Umgebungseinflüße(1)"));
  EXPECT_FALSE(ci->FindFieldByID(MakeFieldID(kDeckblattClassID, 130)));
  auto* media = ci->FindFieldByID(MakeFieldID(kDeckblattClassID, 131));
  ASSERT_TRUE(media);
  EXPECT_EQ(media->GetName(), QStringLiteral("Mediacontainer"));
  EXPECT_EQ(media->DataType, dtMediaItems);

  tFieldPath path(kDeckblattClassID);
  path.AddField(MakeFieldID(kDeckblattClassID, 4), false, false, 0);
  tDataValue v(dtPShortString);
  v.Set<QString>(QStringLiteral("Montage"));
  // Writing (true) stores the text and marks the sheet modified; reading (false) fills out from
  // the same field.
  EXPECT_TRUE(d.TransferFieldData(&path, &v, true, 0));
  EXPECT_EQ(d.GetFeld(4), QStringLiteral("Montage"));
  EXPECT_TRUE(d.IsModified());
  tDataValue out(dtPShortString);
  d.TransferFieldData(&path, &out, false, 0);
  EXPECT_EQ(out.Get<QString>(), QStringLiteral("Montage"));
  // Another depth transfers nothing.
  EXPECT_FALSE(d.TransferFieldData(&path, &out, false, 1));

  tFieldPath mediaPath(kDeckblattClassID);
  mediaPath.AddField(MakeFieldID(kDeckblattClassID, 131), false, false, 0);
  tDataValue m(dtMediaItems);
  // Reading the media field hands out the same pointer that GetMediaItems returns, not a separate
  // list.
  EXPECT_TRUE(d.TransferFieldData(&mediaPath, &m, false, 0));
  EXPECT_EQ(m.Get<tMediaItems*>(), d.GetMediaItems());
}

TEST_F(Deckblatt, PeriodTexts) {
  tDatumRec datum{5, 3, 2004};
  // tUhrzeitRec lists its parts from the smallest: {0, 9, 7, 14} prints as 14:07:09.
  tUhrzeitRec zeit{0, 9, 7, 14};
  tAgendaItem p(datum, zeit);
  EXPECT_EQ(p.GetStartDatumStr(), QStringLiteral("05.03.2004"));
  EXPECT_EQ(p.GetStartZeitStr(), QStringLiteral("14:07:09"));
  // Until SetEnde is called the end date equals the start date.
  EXPECT_EQ(p.GetEndeDatumStr(), QStringLiteral("05.03.2004"));
  p.SetEnde(tDatumRec{6, 3, 2004}, tUhrzeitRec{0, 0, 30, 8});
  EXPECT_EQ(p.GetEndeDatumStr(), QStringLiteral("06.03.2004"));
  EXPECT_EQ(p.GetEndeZeitStr(), QStringLiteral("08:30:00"));
  // Tag 20022, then start and end date each as day, month and u16 year, then start and end time
  // each as four bytes in their record order.
  EXPECT_EQ(PutBytes(p), u16(20022) + u8(5) + u8(3) + u16(2004) + u8(6) + u8(3) + u16(2004) + u8(0) + u8(9) +
                             u8(7) + u8(14) + u8(0) + u8(0) + u8(30) + u8(8));
}

TEST_F(Deckblatt, StudyInformationIsScrambledAndReadBack) {
  tStudienInfo info;
  info.SetText(1, QStringLiteral("geheim"));
  info.SetText(2, QStringLiteral("Süd"));
  info.SetText(3, QStringLiteral("geheim"));
  // Text 1 reads back in upper case, while text 3 keeps the case it was given.
  EXPECT_EQ(info.GetText(1), QStringLiteral("GEHEIM"));
  EXPECT_TRUE(info.GetText(4).isEmpty());
  const QByteArray bytes = StoreBytes(info);
  // One flag byte, then three texts as length byte plus characters: 6+1, 3+1 and 6+1, so the
  // fourth text is not stored.
  ASSERT_EQ(bytes.size(), 1 + 7 + 4 + 7);
  EXPECT_EQ(bytes[0], 1);
  // Neither spelling appears, and text 3's run at offset 12 differs from the plain
  // length-and-characters form, so the texts are stored scrambled.
  EXPECT_FALSE(bytes.contains("GEHEIM"));
  EXPECT_FALSE(bytes.contains("geheim"));
  EXPECT_NE(bytes.mid(12, 7), QByteArray(u8(6) + "geheim"));
  tTVMemoryStream s;
  s.SetData(bytes);
  tStudienInfo back(kLoading);
  back.Load(s);
  EXPECT_EQ(s.GetStatus(), 0);
  EXPECT_EQ(back.GetText(1), QStringLiteral("GEHEIM"));
  EXPECT_EQ(back.GetText(2), QStringLiteral("Süd"));
  EXPECT_EQ(back.GetText(3), QStringLiteral("geheim"));
  // Searching ignoring case finds "süd" in text 2; a hit gives 0 and a miss -1.
  EXPECT_EQ(back.SearchText(QStringLiteral("süd"), true), 0);
  EXPECT_EQ(back.SearchText(QStringLiteral("Nord"), true), -1);

  // The older layout: flag 0 and 255 ignored bytes.
  tTVMemoryStream alt;
  // A leading 0 flag makes Load skip 255 bytes and read no texts; the 42 after them still being
  // next proves exactly 256 bytes were consumed.
  alt.SetData(u8(0) + QByteArray(255, 'x') + u8(42));
  tStudienInfo old(kLoading);
  old.Load(alt);
  EXPECT_EQ(alt.GetStatus(), 0);
  EXPECT_TRUE(old.GetText(1).isEmpty());
  EXPECT_EQ(alt.ReadU8(), 42);

  // A cut run sets the read error.
  tTVMemoryStream cut;
  // Ten bytes end inside the second text (flag, 7 bytes of text 1, 2 of text 2), so Load leaves a
  // nonzero status.
  cut.SetData(bytes.left(10));
  tStudienInfo damaged(kLoading);
  damaged.Load(cut);
  EXPECT_NE(cut.GetStatus(), 0);
}

TEST_F(Deckblatt, FileRecord) {
  tKWSFile f;
  // RelativerName is taken relative to the base directory, going up with ".." when the file lies
  // beside it; an empty base keeps the full name.
  f.SetDateiname(QStringLiteral("/daten/studien/a/b.nvo"), QStringLiteral("/daten/studien"));
  EXPECT_EQ(f.Dateiname, QStringLiteral("/daten/studien/a/b.nvo"));
  EXPECT_EQ(f.RelativerName, QStringLiteral("a/b.nvo"));
  f.SetDateiname(QStringLiteral("/daten/andere/b.nvo"), QStringLiteral("/daten/studien"));
  EXPECT_EQ(f.RelativerName, QStringLiteral("../andere/b.nvo"));
  f.SetDateiname(QStringLiteral("/daten/x.nvo"), QString());
  EXPECT_EQ(f.RelativerName, QStringLiteral("/daten/x.nvo"));
  // Tag 20029, then Dateiname and RelativerName each as u32 length and characters.
  EXPECT_EQ(PutBytes(f), u16(20029) + u32(12) + "/daten/x.nvo" + u32(12) + "/daten/x.nvo");
}

}  // namespace
