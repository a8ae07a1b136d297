#pragma once
// The cover sheet of a study (class id 21021): 129 numbered text fields (filing, order,
// dates, evaluation results, work method, work object, persons, equipment, remarks,
// validity) and the study's media items. Each field is a tDeckblattFeld (class id 21000,
// one short string). The cover sheet is stored as the collection of its fields (count,
// limit, delta, then each field with its class id); the media items are stored by the study.
//
// For the form engine the fields are numbered 1..129 under class id 21021 (short strings of
// width 255) and field 131 "Mediacontainer" hands out the media items.
#include <QString>
#include <memory>

#include "base/collections/collection.h"

class tLGEinstellung;
class tMediaItems;

inline constexpr uint16_t kDeckblattFeldClassID = 21000;
inline constexpr uint16_t kDeckblattClassID = 21021;
inline constexpr int kDeckblattFelder = 129;
inline constexpr uint16_t kDeckblattMediaFeld = 131;

class tDeckblattFeld : public tStreamable {
 public:
  // Leading and trailing blanks are dropped; blanks only give the empty text.
  explicit tDeckblattFeld(const QString& text);
  explicit tDeckblattFeld(LoadingTag t) : tStreamable(t) {}

  uint16_t GetClassID() const override { return kDeckblattFeldClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  QString Text;
};

class tDeckblatt : public tCollection {
 public:
  // 129 empty fields and empty media items.
  tDeckblatt();
  explicit tDeckblatt(LoadingTag t);
  ~tDeckblatt() override;

  uint16_t GetClassID() const override { return kDeckblattClassID; }
  // Items that are not cover-sheet fields set the read error and are dropped; a sheet with
  // fewer than 129 fields is filled up with empty ones.
  void Load(tTVStream& s) override;
  std::unique_ptr<tStreamable> GetItem(tTVStream& s) override;
  std::unique_ptr<tStreamable> Clone() const override;

  // Empty outside 1..129.
  QString GetFeld(int nr) const;
  // Nothing outside 1..129.
  void SetFeld(int nr, const QString& text);
  // The same, keeping the text as it stands: the evaluation's number columns are written
  // right-aligned with their leading blanks.
  void SetFeldText(int nr, const QString& text);
  // Every field except 47 and 48; with auchErfassung those two as well.
  void ClearFelder(bool auchErfassung);
  // Fields 16 to 42 (the evaluation results).
  void ClearAuswertung();
  // Fields 47 and 48.
  void ClearErfassungsFelder();
  // Field 48: the fill mode's text followed by the text of the fill variant.
  void SetLGInfo(const tLGEinstellung& settings);

  tMediaItems* GetMediaItems() const { return MediaItems.get(); }
  // Takes the list over; the old one is freed unless it is the same object. nullptr gives
  // an empty list.
  void SetMediaItems(std::unique_ptr<tMediaItems> items);

  // 0 when a field holds the pattern (both German upper-cased with ignoreCase), else -1.
  int16_t SearchText(const QString& pattern, bool ignoreCase) override;

  QString GetClassCaption() const override;
  std::unique_ptr<tClassInfo> CreateClassInfo() const override;
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override;

  // The form engine's name of field nr (1..129, 131); empty for other numbers.
  static QString GetFeldName(int nr);

 private:
  void Auffuellen();
  std::unique_ptr<tMediaItems> MediaItems;
};

void RegisterDeckblattClasses();
