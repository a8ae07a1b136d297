#pragma once
// Page templates (CFM files): a stored list of drawing commands (boxes, labels, vertical
// labels, data fields and free drawing areas) that page code loads, moves below the page
// header, scales to the page, gives its callbacks and draws into a page recorder.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/collections/collection.h"
#include "base/stream/streamable.h"

class tMetaFileRecorder;

inline constexpr uint16_t kCommandListClassID = 24001;
inline constexpr uint16_t kBoxCommandClassID = 24002;
inline constexpr uint16_t kLabelCommandClassID = 24003;
inline constexpr uint16_t kRotLabelCommandClassID = 24004;
inline constexpr uint16_t kDataCommandClassID = 24005;
inline constexpr uint16_t kDrawObjectCommandClassID = 24006;

using tOnDataEvent = std::function<void(const QString& name, int16_t dataId, QString& text)>;
using tOnLabelEvent = std::function<void(int32_t tag, int textNo, QString& text)>;
using tOnDrawObjectEvent = std::function<void(const QString& name, int left, int top, int width, int height)>;

// A command: a named rectangle in the template's units. Stored as Name, Left, Top, Width, Height.
class TCommand : public tStreamable {
 public:
  TCommand() = default;
  explicit TCommand(LoadingTag t) : tStreamable(t) {}

  std::function<void(const QString&)> OnMessage;
  QString Name;
  int16_t Left = 0, Top = 0, Width = 0, Height = 0;

  const QString& GetName() const { return Name; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  virtual void Draw(tMetaFileRecorder& recorder) = 0;
  // The font height of a command with text (scaling changes it); nullptr without one.
  virtual int16_t* FontHeightField() { return nullptr; }
};

class TBoxCommand : public TCommand {
 public:
  using TCommand::TCommand;
  uint16_t GetClassID() const override { return kBoxCommandClassID; }
  void Draw(tMetaFileRecorder& recorder) override;
};

class TLabelCommand : public TCommand {
 public:
  using TCommand::TCommand;
  uint16_t GetClassID() const override { return kLabelCommandClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  void Draw(tMetaFileRecorder& recorder) override;
  int16_t* FontHeightField() override { return &FontHeight; }

  const QString& GetCaption() const { return Caption; }
  void SetCaption(const QString& v) { Caption = v; }
  const QString& GetFontName() const { return FontName; }
  void SetFontName(const QString& v) { FontName = v; }

  int32_t Tag = 0;
  QString Caption;
  int16_t FontHeight = 0;
  QString FontName;
  uint8_t FontStyle = 0;  // bold 1, italic 2, underline 4, strike-out 8
  uint8_t Alignment = 0;  // 0 left, 1 right, 2 centre
  tOnLabelEvent OnLabel;
};

class TRotLabelCommand : public TCommand {
 public:
  using TCommand::TCommand;
  uint16_t GetClassID() const override { return kRotLabelCommandClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  void Draw(tMetaFileRecorder& recorder) override;
  int16_t* FontHeightField() override { return &FontHeight; }

  const QString& GetCaption() const { return Caption; }
  void SetCaption(const QString& v) { Caption = v; }
  const QString& GetFontName() const { return FontName; }
  void SetFontName(const QString& v) { FontName = v; }

  QString Caption;
  int16_t FontHeight = 0;
  QString FontName;
  uint8_t FontStyle = 0;
  int16_t FontAngle = 0;  // stored, not used for drawing
};

class TDataCommand : public TCommand {
 public:
  using TCommand::TCommand;
  uint16_t GetClassID() const override { return kDataCommandClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  void Draw(tMetaFileRecorder& recorder) override;
  int16_t* FontHeightField() override { return &FontHeight; }

  const QString& GetFontName() const { return FontName; }
  void SetFontName(const QString& v) { FontName = v; }

  int16_t DataId = 0;
  int16_t FontHeight = 0;
  QString FontName;
  uint8_t FontStyle = 0;
  tOnDataEvent OnData;
  uint8_t Alignment = 0;
};

class TDrawObjectCommand : public TCommand {
 public:
  using TCommand::TCommand;
  uint16_t GetClassID() const override { return kDrawObjectCommandClassID; }
  void Draw(tMetaFileRecorder& recorder) override;
  tOnDrawObjectEvent OnDrawObject;
};

class TCommandList : public tCollection {
 public:
  TCommandList() : tCollection(10, 10) {}
  explicit TCommandList(LoadingTag t) : tCollection(t) {}

  // A list made without defaults, loaded from the stream when one is given. The caller
  // tests the stream's status afterwards.
  static std::unique_ptr<TCommandList> LoadFromStream(tTVStream* stream);
  // Loads a CFM file; "Fehler (%D) beim Lesen der Datei "%S"." when it cannot be read.
  static std::unique_ptr<TCommandList> LoadFromFile(const QString& fileName);

  uint16_t GetClassID() const override { return kCommandListClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  TCommand* CommandAt(int index) const { return AtAs<TCommand>(index); }
  void Add(std::unique_ptr<TCommand> command);

  void Draw(tMetaFileRecorder& recorder);
  int GetMinX() const;
  int GetMinY() const;
  int GetMaxX() const;
  int GetMaxY() const;
  void MoveTo(int x, int y);
  void ScaleToWidth(int width);
  void Scale(int mode, const std::vector<int>& sizes);
  void SetOnData(tOnDataEvent handler);
  void SetOnLabel(tOnLabelEvent handler);
  void SetOnDrawObject(tOnDrawObjectEvent handler);

  // The header fields: read and written with the list, used by nothing else.
  uint8_t HeaderByte1 = 0;
  QString HeaderText1;
  QString HeaderText2;
  uint16_t HeaderWord = 0;
  uint8_t HeaderByte2 = 0;
};

// Registers the page-template classes with the class registry.
void RegisterPrintingClasses();
