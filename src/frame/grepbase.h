#pragma once
// The text search in files that filters the open dialog's file list: it walks the files of
// a file collection, asks MatchFile for each, removes the files that do not match, shows a
// progress dialog with a cancel button meanwhile and, when asked to, writes a tab-separated
// protocol of the run into the searched folder. The base class holds the criteria but
// decides a match only by the file's existence; subclasses supply the real test.
#include <QFile>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class tFileCollection32;

// The progress window a search shows: the frame's progress dialog unless another factory is
// installed through SetGrepProgressFactory (tests install their own).
class tGrepProgress {
 public:
  virtual ~tGrepProgress() = default;
  virtual void SetText(const QString& text) = 0;
  virtual void StepIt() = 0;
};
struct tGrepProgressParams {
  int Min = 0;
  int Max = 0;
  QString Caption;
  QString Text;
  int Step = 1;
  bool CancelVisible = true;
  std::function<void()> OnCancel;
};
using tGrepProgressFactory = std::function<std::unique_ptr<tGrepProgress>(const tGrepProgressParams&)>;
void SetGrepProgressFactory(tGrepProgressFactory factory);
// The progress window used while no factory is set (the frame's progress dialog, installed by
// InstallFrameUi(); none without it).
void SetDefaultGrepProgressFactory(tGrepProgressFactory factory);
// A progress window of the default factory; null without one.
std::unique_ptr<tGrepProgress> MakeDefaultGrepProgress(const tGrepProgressParams& params);

// Folder and name of the running program, with the folder's trailing separator.
QString GrepProgramDirectory();
QString GrepProgramName();

class tGrepBaseClass32 {
 public:
  tGrepBaseClass32(const QString& searchText1, const QString& searchText2, const QString& searchText3,
                   uint16_t combination, bool matchCase, bool active);
  virtual ~tGrepBaseClass32();
  tGrepBaseClass32(const tGrepBaseClass32&) = delete;
  tGrepBaseClass32& operator=(const tGrepBaseClass32&) = delete;

  // True when any of the three texts is not empty.
  virtual bool HasSearchCriteria() const;
  // The base: the file exists (a name with wildcards never does).
  virtual bool MatchFile(const QString& fileName);
  // Nothing while ProtocolOn is off; with openAndClose the protocol is opened for appending
  // and closed again around the write. Errors close the protocol and are swallowed.
  virtual void WriteProtocol(const QString& text, bool newLine, bool openAndClose);

  // Filters Files; runs only when forced or active and when there are criteria.
  void Search(tFileCollection32& files, bool force);

  bool CreateProtocol(bool silent, bool withHeader);
  bool OpenProtocol(bool append);
  void CloseProtocol();

  bool IsProtocolOpen() const { return ProtocolOpen; }

  QString SearchText1;
  QString SearchText2;
  QString SearchText3;
  uint16_t Combination = 0;
  bool MatchCase = false;
  bool Active = false;
  bool ProtocolOn = false;
  QString ProtocolFileName;
  bool Cancelled = false;

 protected:
  // Writes the text in the protocol's 8-bit code page.
  void writeRaw(const QString& text);

 private:
  QFile protocol_;
  bool ProtocolOpen = false;
};
