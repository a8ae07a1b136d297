#pragma once
// The image kind of the media attachments: picture files recognised by their content, printed
// into a rectangle of a page. Its viewer (an image view and a borderless full-screen window)
// and the client logo of the application object live in media/ui/imageenviewer.h.
#include <QImage>
#include <functional>

#include "media/mediaitem.h"

// The imaging object: recognises a picture file by its content (the formats of the image
// plug-ins, plus JPEG 2000), loads it with progress, and can be told to abort.
class tImageEnIO {
 public:
  // True when the file's content is a picture format this object can read.
  static bool ReadFileParams(const QString& fileName);
  void SetOnProgress(std::function<void(int32_t)> handler) { onProgress_ = std::move(handler); }
  // Raises "Das Bildformat der Datei wird nicht unterstützt." when the file cannot be read.
  void LoadFromFile(const QString& fileName);
  bool Aborting() const { return aborting_; }
  void Abort() { aborting_ = true; }
  const QImage& Image() const { return image_; }

 private:
  std::function<void(int32_t)> onProgress_;
  bool aborting_ = false;
  QImage image_;
};

// True for the metafile extensions (WMF, EMF), whose content is never tested before loading.
bool IsMetafileName(const QString& path);

// Loads the picture that an image item prints: answers false when the load was cancelled and
// raises when the file cannot be read. Without an installed loader the file is read directly;
// the media ui installs one that shows the loading progress.
using tPrintPictureLoader = std::function<bool(const QString& fileName, tImageEnIO& io)>;
void SetPrintPictureLoader(tPrintPictureLoader loader);
// Loads through the installed loader (or directly without one); false when cancelled.
bool LoadPrintPicture(const QString& fileName, tImageEnIO& io);

class tImageEnItem : public tMediaItem {
 public:
  static constexpr const char* kClassName = "tImageEnItem";
  explicit tImageEnItem(LoadingTag t) : tMediaItem(t) {}
  ~tImageEnItem() override;
  static std::unique_ptr<tImageEnItem> CreateForFile(const QString& fileName);
  static std::unique_ptr<tImageEnItem> CreateFrom(const tMediaItem* source);

  uint16_t GetClassID() const override { return kImageEnItemClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  void SetFileName(const QString& fileName) override;
  bool HasControl() const override { return true; }
  bool HasOption(int index) const override { return index == 0 || index == 1; }
  bool GetOption(int index) const override { return index == 0 && (Options & 1) != 0; }
  void SetOption(int index, bool value) override;
  int32_t GetMediaType() const override { return FileName.isEmpty() ? 0x1001 : 0x1004; }
  void InitOptions() override { Options = 1; }
  void AssignOptions(const tMediaItem* source) override;
  void FreeControl() override;
  // With a viewer control, the file's content must be a readable picture too.
  void CheckFile() const override;
  void Draw(tMetaFileRecorder* recorder, const platform::tRect& rect) override;

  // Opens the picture in the full-screen view (through the item's view).
  void ShowFullScreen();
  const QImage* PrintBitmap() const { return printBitmap_.get(); }
  // How many times the picture was loaded for printing (a print reuses the loaded picture).
  int PrintLoads() const { return printLoads_; }
  uint16_t Options = 0;

 private:
  tImageEnItem() = default;

  std::unique_ptr<QImage> printBitmap_;
  int printLoads_ = 0;
};

// Registers the image class and picture extensions.
void InitImageEnItemUnit();
