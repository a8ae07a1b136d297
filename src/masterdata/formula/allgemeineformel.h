#pragma once
// The general formula: a time formula whose calculation is a program of the general-formula
// language (aformelcode.h). The influence-factor values are the program's inputs in the order
// of their EFG numbers (input k holds the value of factor k); RETURN gives the time.
//
// Stored layout (30145): tZeitformel's, then Text as 4096 raw bytes, then Code as an object
// (30122). 30123 is the same after the older tZeitformel layout; storing always writes 30145.
// Older formula files hold a general formula as a record of 4203 bytes: name (81), release
// date (13), released by (13), program text (4096).
#include <QByteArray>
#include <memory>

#include "masterdata/formula/aformelcode.h"
#include "masterdata/kalk/zeitformel.h"

inline constexpr uint16_t kAllgemeineFormelOldClassID = 30123;
inline constexpr uint16_t kAllgemeineFormelClassID = 30145;
inline constexpr int kAFormelRecordSize = 4203;

// Converts the record's name, release date, released-by name and program text (up to the
// character 26) from the DOS to the Windows character set.
void ConvertAFormelRecord(QByteArray& record);

class tAllgemeineFormel : public tZeitformel {
 public:
  explicit tAllgemeineFormel(std::unique_ptr<tSTDTextIdx> StdTextRef);
  explicit tAllgemeineFormel(LoadingTag t);
  ~tAllgemeineFormel() override;
  // The formula of a record (after ConvertAFormelRecord); nullptr for a record that is not
  // 4203 bytes long.
  static std::unique_ptr<tAllgemeineFormel> CreateFromRecord(const QByteArray& record,
                                                             std::unique_ptr<tSTDTextIdx> StdTextRef);

  uint16_t GetClassID() const override { return kAllgemeineFormelClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  void LoadOld(tTVStream& s);
  long double Calculate(const tEFGWertListe* Werte, tBerechnungsFehlerListe* Errors) override;
  bool IsEqual(const tStammKalkObject* Other) const override;

  QByteArray Text;  // 4096 bytes, the program ended by the character 26
  std::unique_ptr<tAFormelCode> Code;

 private:
  void LoadTail(tTVStream& s);
};

// Registers 30123 and 30145.
void RegisterAllgemeineFormelClasses();
