#pragma once
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "media/mediaitem.h"
#include "base/stream/tvstream.h"

namespace mediasupport {

void RegisterClassesOnce();

// A temporary media base directory installed as the media path while the object lives; the
// extension registry is emptied on entry and exit.
class tMediaBase {
 public:
  tMediaBase();
  ~tMediaBase();
  QString Path() const;  // with trailing "/"
  QString MakeFile(const QString& relative, const QByteArray& data = QByteArray("x"));

 private:
  QTemporaryDir dir_;
};

// A picture with a pattern of colours.
QImage TestPicture(int w, int h);
// The test picture written as a PNG file below the media base directory.
QString WritePng(tMediaBase& base, const QString& name, int w = 40, int h = 20);
// What the item draws into a recorded page.
std::vector<platform::tCanvasCall> DrawInto(tMediaItem& item, const platform::tRect& rect);
int CountOps(const std::vector<platform::tCanvasCall>& calls, const QString& op);

// A kind with a switch option, used to check conversion and option comparison.
class tTestKindItem : public tMediaItem {
 public:
  static constexpr const char* kClassName = "tTestKindItem";
  static constexpr uint16_t kClassID = 51099;
  explicit tTestKindItem(LoadingTag t) : tMediaItem(t) {}
  static std::unique_ptr<tTestKindItem> CreateForFile(const QString& f) {
    std::unique_ptr<tTestKindItem> p(new tTestKindItem());
    p->InitForFile(f);
    return p;
  }
  static std::unique_ptr<tTestKindItem> CreateFrom(const tMediaItem* s) {
    std::unique_ptr<tTestKindItem> p(new tTestKindItem());
    p->InitFrom(s);
    return p;
  }
  uint16_t GetClassID() const override { return kClassID; }
  void Store(tTVStream& s) const override {
    tMediaItem::Store(s);
    s.WriteU16(Options);
  }
  void Load(tTVStream& s) override {
    tMediaItem::Load(s);
    Options = s.ReadU16();
  }
  bool HasOption(int i) const override { return i == 0; }
  bool GetOption(int i) const override { return i == 0 && (Options & 1); }
  void SetOption(int i, bool v) override {
    if (i == 0) Options = v ? 1 : 0;
  }
  void InitOptions() override { Options = 1; }
  void AssignOptions(const tMediaItem* s) override {
    if (s->HasOption(0) || s->IsOldFormat()) SetOption(0, s->GetOption(0));
  }
  uint16_t Options = 0;

 private:
  tTestKindItem() = default;
};

}  // namespace mediasupport
