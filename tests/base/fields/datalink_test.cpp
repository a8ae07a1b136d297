// Data links, and the base object's field hooks that use the field descriptions: defaults,
// text search, transfer through linked fields and the refresh of linked values.
#include <gtest/gtest.h>

#include "base/fields/datalink.h"
#include "common/testsupport.h"
#include "base/fields/fieldtestsupport.h"

using namespace fieldtest;

namespace {

// Its class info is the tDBInfo built in SetUp, whose handler ID 2 matches the test handler
// registered there.
constexpr uint16_t kLieferant = 31000;  // a database class reached through links

// Customer test object: field 1 reads and writes Name, field 2 reads and writes Ort, both as text;
// any other field ID at this level goes to tStreamable.
class tTestKunde : public tStreamable {
 public:
  tTestKunde() = default;
  explicit tTestKunde(LoadingTag t) : tStreamable(t) {}
  uint16_t GetClassID() const override { return kKunde; }
  // Only the path element at level is inspected; toObject writes the value into the member,
  // otherwise the member is copied into the value.
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override {
    const uint32_t id = path->GetFieldID(level);
    QString* text = id == Fid(kKunde, 1) ? &Name : id == Fid(kKunde, 2) ? &Ort : nullptr;
    if (!text) return tStreamable::TransferFieldData(path, value, toObject, level);
    if (toObject)
      *text = value->GetText();
    else
      value->Set<QString>(*text);
    return true;
  }
  QString Name, Ort;
};

// Order test object: its class info carries the fields of AuftragInfo(), and its transfer maps
// fields 1, 2, 3 and 5 onto members, with field 3 reaching the embedded customer.
class tTestAuftrag : public tStreamable {
 public:
  tTestAuftrag() = default;
  explicit tTestAuftrag(LoadingTag t) : tStreamable(t) {}
  uint16_t GetClassID() const override { return kAuftrag; }
  QString GetClassCaption() const override { return QStringLiteral("Auftrag"); }
  // Fields are taken out of AuftragInfo() one at a time from index 0 until none are left, so they
  // are added to the base class info in their original order; each entry is cast to
  // tBasicClassField.
  std::unique_ptr<tClassInfo> CreateClassInfo() const override {
    std::unique_ptr<tClassInfo> ci = tStreamable::CreateClassInfo();
    std::unique_ptr<tClassInfo> fields = AuftragInfo();
    while (fields->Count() > 0) {
      std::unique_ptr<tStreamable> f = fields->AtDelete(0);
      ci->AddField(std::unique_ptr<tBasicClassField>(static_cast<tBasicClassField*>(f.release())));
    }
    return ci;
  }
  // Customer field IDs at this level are passed to Kunde at the same level, while field 3 passes
  // level + 1 so Kunde reads the element after the sub-object field. Anything else, such as linked
  // field 10, goes to tStreamable, which the dispatcher tests show answering through the data-link
  // handler.
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override {
    const uint32_t id = path->GetFieldID(level);
    if (FieldIDClass(id) == kKunde)  // a field of the customer asked of the order itself
      return Kunde.TransferFieldData(path, value, toObject, level);
    if (id == Fid(kAuftrag, 1)) {
      // A negative number is refused by throwing; the default-value test relies on this to provoke
      // the reported error.
      if (!toObject) {
        value->Set<int32_t>(Nummer);
      } else if (value->Get<int32_t>() < 0) {
        throw Exception(QStringLiteral("Nummer ungültig."));
      } else {
        Nummer = value->Get<int32_t>();
      }
      return true;
    }
    if (id == Fid(kAuftrag, 2)) {
      if (toObject)
        Bezeichnung = value->GetText();
      else
        value->Set<QString>(Bezeichnung);
      return true;
    }
    if (id == Fid(kAuftrag, 3)) return Kunde.TransferFieldData(path, value, toObject, level + 1);
    if (id == Fid(kAuftrag, 5)) {
      if (toObject)
        Erledigt = value->Get<uint8_t>();
      else
        value->Set<uint8_t>(Erledigt);
      return true;
    }
    return tStreamable::TransferFieldData(path, value, toObject, level);
  }
  int32_t Nummer = 0;
  QString Bezeichnung;
  tTestKunde Kunde;
  uint8_t Erledigt = 0;
};

// The class information of a database class: answers the ID of its data-link handler.
class tDBInfo : public tUserClassInfo {
 public:
  // The caption is always "Lieferant", whatever id is given.
  tDBInfo(uint16_t id, uint16_t handlerID)
      : tUserClassInfo(id, QStringLiteral("Lieferant"), true), HandlerID(handlerID) {}
  uint16_t GetDataLinkHandlerID() const override { return HandlerID; }
  // Public and mutable so a test can reroute the class to handler 0 or 3 after registration.
  uint16_t HandlerID;
};

// Answers reads of the supplier's number (4711) and name from "the database".
class tTestHandler : public tDataLinkHandler {
 public:
  using tDataLinkHandler::tDataLinkHandler;
  // Every call is recorded before anything is checked, so calls and the last object, link and
  // level are set even when the call answers false. Only reads are served: field 1 of the supplier
  // gives 4711, field 2 gives the company name, and any other field ID gives false.
  bool TransferLinkData(tStreamable* obj, ILinkField* link, tFieldPath* path, tDataValue* value,
                        bool toObject, int level) override {
    ++calls;
    lastObj = obj;
    lastLink = link;
    lastLevel = level;
    // answer set to false stands for "nothing found in the database"; writes through a link are
    // never handled here.
    if (!answer || toObject) return false;
    const uint32_t id = path->GetFieldID(level);
    if (id == Fid(kLieferant, 1)) value->Set<int32_t>(4711);
    else if (id == Fid(kLieferant, 2)) value->Set<QString>(QStringLiteral("Müller GmbH"));
    else return false;
    return true;
  }
  // Cleared by tests to make every read fail.
  bool answer = true;
  // Counts every call, handled or not; the dispatcher test uses it to prove a handler was never
  // reached.
  int calls = 0;
  int lastLevel = -1;
  tStreamable* lastObj = nullptr;
  ILinkField* lastLink = nullptr;
};

// The second path may be null, as in the layout test; tag defaults to 0.
std::unique_ptr<tFieldLink> Link(std::unique_ptr<tFieldPath> a, std::unique_ptr<tFieldPath> b,
                                 uint32_t tag = 0) {
  return MakeStreamable<tFieldLink>(std::move(a), std::move(b), tag);
}

// Each test gets a fresh registry and dictionary; the raw pointers below point into objects owned
// by the dictionary and the dispatcher.
struct LinkedFields : ::testing::Test {
  Registry registry;
  Dictionary dictionary;
  tDBInfo* lieferant = nullptr;
  tLinkClassField* link = nullptr;
  tTestHandler* handler = nullptr;

  // Auftrag 10 "Lieferant" links to the supplier whose number is the order's number and
  // copies the supplier's number into the order's Bezeichnung.
  void SetUp() override {
    InstallSimpleValueText();
    // Handler ID 2 routes this class to the tTestHandler(2) registered at the end of SetUp.
    auto info = std::make_unique<tDBInfo>(kLieferant, 2);
    info->AddField(MakeStreamable<tDBClassField>(kLieferant, 1, QStringLiteral("LNR"), dtInt32, 0, false));
    info->AddField(MakeStreamable<tDBClassField>(kLieferant, 2, QStringLiteral("Firma"), dtShortString, 0, false));
    lieferant = static_cast<tDBInfo*>(dictionary.Add(std::move(info)));

    auto l = MakeStreamable<tLinkClassField>(kAuftrag, 10, QStringLiteral("Lieferant"), kLieferant, false);
    // Key link: the order's number (field 1) is matched against supplier column 1, reached through
    // linked field 10.
    l->GetDataLink()->Keys->Insert(Link(Path(kAuftrag, {Fid(kAuftrag, 1)}),
                                        Path(kAuftrag, {Fid(kAuftrag, 10), Fid(kLieferant, 1)})));
    // Field link: supplier column 1, read through field 10, is copied into the order's Bezeichnung
    // (field 2).
    l->GetFieldLinks()->Insert(Link(Path(kAuftrag, {Fid(kAuftrag, 10), Fid(kLieferant, 1)}),
                                    Path(kAuftrag, {Fid(kAuftrag, 2)})));
    // The raw pointer is taken before the move; the dictionary owns the field afterwards.
    link = l.get();
    dictionary.FindClassInfo(kAuftrag)->AddField(std::move(l));

    auto h = std::make_unique<tTestHandler>(2);
    handler = h.get();
    // The test handler is registered under ID 2 in the global dispatcher.
    DataLinkDispatcher()->Insert(std::unique_ptr<tStreamable>(std::move(h)));
  }
};

}  // namespace

TEST_F(LinkedFields, FieldLinkLayoutAndDataLinkRoundTrip) {
  auto first = Path(kAuftrag, {Fid(kAuftrag, 1)});
  const QByteArray firstBytes = Stored(first.get());
  auto single = Link(std::move(first), nullptr, 7);
  // A single link stores a 16-bit value, its tag 7, the first path's own stored bytes, then a
  // 16-bit zero for the null second path.
  EXPECT_EQ(Stored(single.get()), Bytes().u16(27032).u32(7).raw(firstBytes).u16(0).b);

  tDataLink dl;
  dl.DataLinkTag = 0x01020304;
  dl.LinkName = QStringLiteral("Lieferanten");
  dl.Keys->Insert(Link(Path(kAuftrag, {Fid(kAuftrag, 1)}),
                       Path(kLieferant, {Fid(kLieferant, 1)}), 1));
  dl.Keys->Insert(Link(Path(kAuftrag, {Fid(kAuftrag, 3), Fid(kKunde, 1)}),
                       Path(kLieferant, {Fid(kLieferant, 2)}), 2));
  const QByteArray bytes = Stored(&dl);
  // The data link starts with a 16-bit value and its 32-bit tag; the key list follows at offset 6
  // and the link name is stored last.
  EXPECT_EQ(bytes.left(6), Bytes().u16(27034).u32(0x01020304).b);
  EXPECT_EQ(bytes.mid(6, 8), Bytes().u16(27033).u16(2).u16(5).u16(5).b);
  EXPECT_TRUE(bytes.endsWith(Bytes().str("Lieferanten").b));

  auto back = LoadedAs<tDataLink>(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->LinkName, QStringLiteral("Lieferanten"));
  ASSERT_EQ(back->Keys->Count(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(back->Keys->LinkAt(i)->LinkTag, static_cast<uint32_t>(i + 1));
    EXPECT_TRUE(SameFieldPath(back->Keys->LinkAt(i)->First.get(), dl.Keys->LinkAt(i)->First.get(), false));
    EXPECT_TRUE(SameFieldPath(back->Keys->LinkAt(i)->Second.get(), dl.Keys->LinkAt(i)->Second.get(), false));
  }
  // Storing the loaded copy must give the same bytes again, so load and store stay symmetric.
  EXPECT_EQ(Stored(back.get()), bytes);

  // A linked field stores its data link and value links after the sub-object layout.
  auto linkBack = LoadedAs<tLinkClassField>(Stored(link));
  ASSERT_TRUE(linkBack);
  EXPECT_EQ(linkBack->GetLinkKeys()->Count(), 1);
  EXPECT_EQ(linkBack->GetFieldLinks()->Count(), 1);
  EXPECT_EQ(Stored(linkBack.get()), Stored(link));
  // This list field is built on its own and is never added to the dictionary.
  tLinkListClassField list(kAuftrag, 11, QStringLiteral("Lieferanten"), kLieferant, false);
  auto listBack = LoadedAs<tLinkListClassField>(Stored(&list));
  ASSERT_TRUE(listBack);
  EXPECT_EQ(listBack->DataType, dtList);
  // IsSingleLink answers 0 for the list kind of linked field.
  EXPECT_EQ(listBack->IsSingleLink(), 0);
  EXPECT_TRUE(listBack->IsUserDefined());
}

TEST_F(LinkedFields, DispatcherRoutesByHandlerID) {
  tDataLinkDispatcher* d = DataLinkDispatcher();
  ASSERT_TRUE(d);
  // A second handler with the already used ID 2 is refused; FindHandler(2) below still finds the
  // fixture's handler.
  EXPECT_FALSE(d->Insert(std::unique_ptr<tStreamable>(std::make_unique<tTestHandler>(2))));
  auto zero = std::make_unique<tTestHandler>(0);
  tTestHandler* zeroHandler = zero.get();
  // A handler under ID 0 is registered only to prove that ID 0 is never routed to.
  d->Insert(std::unique_ptr<tStreamable>(std::move(zero)));
  EXPECT_EQ(d->FindHandler(2), handler);

  tTestAuftrag obj;
  auto path = Path(kAuftrag, {Fid(kAuftrag, 10), Fid(kLieferant, 2)});
  tDataValue value(dtShortString);
  // Level 1 makes the handler read the supplier field that follows the linked field in the path.
  EXPECT_TRUE(d->Dispatch(&obj, link, path.get(), &value, false, 1));
  EXPECT_EQ(value.GetText(), QStringLiteral("Müller GmbH"));
  EXPECT_EQ(handler->lastLink, static_cast<ILinkField*>(link));

  lieferant->HandlerID = 0;  // no handler: never handled, even with one registered as 0
  EXPECT_FALSE(d->Dispatch(&obj, link, path.get(), &value, false, 1));
  EXPECT_EQ(zeroHandler->calls, 0);
  // No handler is registered under 3, so dispatch answers false.
  lieferant->HandlerID = 3;
  EXPECT_FALSE(d->Dispatch(&obj, link, path.get(), &value, false, 1));
  // No class info is added for class 31999, so a link to it finds no handler ID.
  tLinkClassField unknown(kAuftrag, 12, QStringLiteral("X"), 31999, false);
  EXPECT_FALSE(d->Dispatch(&obj, &unknown, path.get(), &value, false, 1));
}

TEST_F(LinkedFields, ObjectTransferGoesThroughTheDispatcher) {
  tTestAuftrag obj;
  auto path = Path(kAuftrag, {Fid(kAuftrag, 10), Fid(kLieferant, 2)});
  tDataValue value(dtShortString);
  // The order is asked at level 0; its transfer finds field 10 and passes the call on with the
  // next level.
  EXPECT_TRUE(obj.TransferFieldData(path.get(), &value, false, 0));
  EXPECT_EQ(value.GetText(), QStringLiteral("Müller GmbH"));
  EXPECT_EQ(obj.LinkUsed, 1);
  EXPECT_EQ(handler->lastLevel, 1);  // the element after the linked field
  EXPECT_EQ(handler->lastObj, &obj);

  // Without a dispatcher the linked read fails, yet LinkUsed is still set to 1.
  DoneDataLinks();
  tTestAuftrag other;
  EXPECT_FALSE(other.TransferFieldData(path.get(), &value, false, 0));
  EXPECT_EQ(other.LinkUsed, 1);
  // A fresh, empty dispatcher is created, so later tests can register their handler in SetUp
  // again.
  InitDataLinks();
  EXPECT_EQ(DataLinkDispatcher()->Count(), 0);
}

TEST_F(LinkedFields, DependenciesAndLinkedValues) {
  auto nummer = Path(kAuftrag, {Fid(kAuftrag, 1)});
  auto bezeichnung = Path(kAuftrag, {Fid(kAuftrag, 2)});
  // DependsOn is true only for a path used as a key source; Bezeichnung is only a copy target.
  EXPECT_TRUE(link->DependsOn(nummer.get()));
  EXPECT_FALSE(link->DependsOn(bezeichnung.get()));
  tClassInfo* auftrag = dictionary.FindClassInfo(kAuftrag);
  // The class-level check asks every field of the class whether it depends on the path.
  EXPECT_TRUE(auftrag->HasLinkDependants(nummer.get()));
  EXPECT_FALSE(auftrag->HasLinkDependants(bezeichnung.get()));

  // A second link whose key is the first link's database column depends on the order's
  // number through it.
  auto second = MakeStreamable<tLinkClassField>(kAuftrag, 11, QStringLiteral("Zweit"), 31001, false);
  // The key source of this second link is column 1 of link 10, not a field of the order itself.
  second->GetDataLink()->Keys->Insert(
      Link(Path(kAuftrag, {Fid(kAuftrag, 10), Fid(kLieferant, 1)}), Path(31001, {Fid(31001, 1)})));
  EXPECT_FALSE(second->DependsOn(nummer.get()));
  // DependsOnEx follows the key through link 10 in the class info to the order's number.
  EXPECT_TRUE(second->DependsOnEx(auftrag, nummer.get()));
  EXPECT_FALSE(second->DependsOnEx(auftrag, bezeichnung.get()));

  // The number changed: the supplier's number (dtInt32) goes into the text field as text.
  tTestAuftrag obj;
  obj.Bezeichnung = QStringLiteral("alt");
  // No link depends on Bezeichnung, so nothing is refreshed and the text stays.
  obj.UpdateLinkFields(bezeichnung.get());
  EXPECT_EQ(obj.Bezeichnung, QStringLiteral("alt"));
  // The number changed, so link 10 reads supplier column 1 (4711) through the handler and copies
  // it into Bezeichnung as text.
  obj.UpdateLinkFields(nummer.get());
  EXPECT_EQ(obj.Bezeichnung, QStringLiteral("4711"));

  // Nothing found: a single link writes the empty value, a list link writes nothing.
  handler->answer = false;
  obj.Bezeichnung = QStringLiteral("alt");
  // The handler finds nothing, so the single link writes the empty text over "alt".
  link->CopyLinkedValues(&obj);
  EXPECT_EQ(obj.Bezeichnung, QString());
  tLinkListClassField list(kAuftrag, 12, QStringLiteral("Liste"), kLieferant, false);
  list.GetFieldLinks()->Insert(Link(Path(kAuftrag, {Fid(kAuftrag, 10), Fid(kLieferant, 1)}),
                                    Path(kAuftrag, {Fid(kAuftrag, 2)})));
  obj.Bezeichnung = QStringLiteral("alt");
  // A list link with the same field link leaves Bezeichnung unchanged when nothing is found.
  list.CopyLinkedValues(&obj);
  EXPECT_EQ(obj.Bezeichnung, QStringLiteral("alt"));
}

TEST_F(LinkedFields, SearchTextLooksIntoValueAndSubObjectFields) {
  tTestAuftrag obj;
  obj.Nummer = 4711;
  obj.Bezeichnung = QStringLiteral("MONTAGE Halle");
  obj.Kunde.Name = QStringLiteral("Bäcker");
  obj.Erledigt = 1;
  // The link field then yields nothing, so only the order's own fields and its sub-object can
  // match.
  handler->answer = false;
  // SearchText answers 0 when found and -1 when not; the second argument true ignores case.
  EXPECT_EQ(obj.SearchText(QStringLiteral("montage"), true), 0);
  EXPECT_EQ(obj.SearchText(QStringLiteral("montage"), false), -1);
  EXPECT_EQ(obj.SearchText(QStringLiteral("MONTAGE"), false), 0);
  // "71" matches because the number 4711 is searched as its text.
  EXPECT_EQ(obj.SearchText(QStringLiteral("71"), false), 0);
  EXPECT_EQ(obj.SearchText(QStringLiteral("BÄCK"), true), 0);  // a field of the sub-object
  EXPECT_EQ(obj.SearchText(QStringLiteral("Ja"), false), -1);   // boolean fields are not searched
  EXPECT_EQ(tTestKunde().SearchText(QStringLiteral("x"), true), -1);  // no caption, no fields
}

TEST_F(LinkedFields, DefaultValuesFillNewObjectsOnly) {
  tClassInfo* auftrag = dictionary.FindClassInfo(kAuftrag);
  // Defaults are set on the class info's field descriptions, not on an object.
  auftrag->FindFieldByID(Fid(kAuftrag, 2))->GetDefaultValue()->Set<QString>(QStringLiteral("neu"));
  auftrag->FindFieldByID(Fid(kAuftrag, 1))->GetDefaultValue()->Set<int32_t>(5);
  // A newly made object receives each default through its field transfer.
  EXPECT_EQ(MakeStreamable<tTestAuftrag>()->Bezeichnung, QStringLiteral("neu"));
  EXPECT_EQ(MakeStreamable<tTestAuftrag>()->Nummer, 5);
  // An object created for loading from a stream gets no defaults.
  auto loaded = CreateFromStream<tTestAuftrag>(nullptr);
  EXPECT_EQ(static_cast<tTestAuftrag*>(loaded.get())->Bezeichnung, QString());

  // A default that the object refuses is reported; the other fields still get theirs.
  auftrag->FindFieldByID(Fid(kAuftrag, 1))->GetDefaultValue()->Set<int32_t>(-1);
  // Cleared first so only this object's message is checked.
  testsupport::presenter().clear();
  auto obj = MakeStreamable<tTestAuftrag>();
  EXPECT_EQ(obj->Bezeichnung, QStringLiteral("neu"));
  // The report text and the exception message are joined by a carriage return.
  EXPECT_EQ(testsupport::presenter().texts(),
            QStringList{QStringLiteral("Fehler beim Eintragen des Standardwertes.\rNummer ungültig.")});
  // Cleared again so later tests start without this message.
  testsupport::presenter().clear();
}

namespace {

// Position element of a list: only field 1 of the position is answered, as text; any other ID
// gives false.
class tTestPosition : public tStreamable {
 public:
  explicit tTestPosition(QString text) : Text(std::move(text)) {}
  uint16_t GetClassID() const override { return kPosition; }
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override {
    if (path->GetFieldID(level) != Fid(kPosition, 1)) return false;
    if (toObject)
      Text = value->GetText();
    else
      value->Set<QString>(Text);
    return true;
  }
  QString Text;
};

}  // namespace

TEST_F(LinkedFields, ListValueTransfersThroughTheIndexedElement) {
  tCollection positions(5, 5);
  for (const char* t : {"eins", "zwei", "drei"})
    positions.Insert(std::make_unique<tTestPosition>(QString::fromLatin1(t)));
  tCollection* list = &positions;
  // Element 0 of the path is list field 4 with an optional index; element 1 is the position's text
  // field.
  auto pathTo = [](int32_t index, bool hasIndex) {
    auto p = MakeStreamable<tFieldPath>(kAuftrag);
    p->AddField(Fid(kAuftrag, 4), hasIndex, false, index);
    p->AddField(Fid(kPosition, 1), false, true, -1);
    return p;
  };

  tListDataValue value;
  value.SetDataValue(&list, 1);  // the element's field is element 1 of the path
  // Creates the element value as a short string, which receives the element's text.
  value.GetSubValue(dtShortString);
  // Indexes are 1-based: index 2 reads the second element, "zwei".
  value.TransferSubData(pathTo(2, true).get(), false);
  EXPECT_TRUE(value.HasValue());
  EXPECT_EQ(value.ElementValue->GetText(), QStringLiteral("zwei"));

  value.ElementValue->Set<QString>(QStringLiteral("neu"));
  // Index 3 writes the third element, which is positions.At(2).
  value.TransferSubData(pathTo(3, true).get(), true);
  EXPECT_EQ(static_cast<tTestPosition*>(positions.At(2))->Text, QStringLiteral("neu"));

  struct Case { int32_t index; bool hasIndex; };
  // Index 4 is past the three elements, index 0 is below the first, and a path without an index
  // selects no element; each leaves the value empty.
  for (const Case c : {Case{4, true}, Case{0, true}, Case{2, false}}) {
    value.TransferSubData(pathTo(c.index, c.hasIndex).get(), false);
    EXPECT_FALSE(value.HasValue()) << c.index;
  }
}
