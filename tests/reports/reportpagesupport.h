#pragma once
// Shared set-up of the report-page tests: a test printer with the client area the test asks
// for (and a settable colour count), a document whose pages are recorded into a log with
// fixed text metrics (every character 20 wide, 30 high), and helpers to find what was drawn.
// The log holds y as the recording has it (upward): the helpers turn it back.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "base/text/stringroutines.h"
#include "common/testsupport.h"
#include "platform/printing/canvas.h"
#include "platform/printing/printerdevice.h"
#include "printing/commandlist.h"
#include "printing/extendedprinter.h"
#include "printing/printingex.h"
#include "printing/printingservices.h"
#include "reports/reportchoices.h"
#include "reports/templatepages.h"
#include "study/studysupport.h"
#include "templatesource.h"

namespace reportpages {

// Registers the page-template classes once for the test program.
inline void RegisterTemplatesOnce() {
  static const bool done = [] {
    if (!FindStreamClass(kCommandListClassID, true)) RegisterPrintingClasses();
    return true;
  }();
  (void)done;
}

class Doc : public tPrintingEx {
 public:
  Doc() : tPrintingEx(0, false, 0) {}
  void WritePageList() override {}
};

class ReportPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    studysupport::PrepareOnce();
    RegisterTemplatesOnce();
    log.Metrics.CharWidth = 20;
    log.Metrics.Height = 30;
    SetClient(1900, 2770);
    ASSERT_TRUE(tmp.isValid());
    SetVorlagenVerzeichnis(tmp.path());
    testsupport::presenter().clear();
  }
  void TearDown() override {
    SetVorlagenVerzeichnis(QString());
    doc.reset();
    SetApplicationPrinter(nullptr);
  }
  // A new printer and document with this client area (margins of 100 all round).
  void SetClient(int width, int height, int colors = -1) {
    doc.reset();
    SetApplicationPrinter(nullptr);
    auto dev = std::make_unique<platform::tLoggingPrinterDevice>(QSizeF(width + 200, height + 200), 100, 100, 100,
                                                                 100);
    dev->Colors = colors;
    printer = std::make_unique<tExtendedPrinter>(std::move(dev));
    SetApplicationPrinter(printer.get());
    doc = MakePrinting<Doc>();
  }
  // Makes the page the document's only one and records it; the log then holds its calls only.
  template <class Page>
  Page* Record(std::unique_ptr<Page> page) {
    Page* p = page.get();
    const int32_t no = p->PageNo;
    doc->PageObjects->FreeAll();
    doc->Pages.FreeAll();
    doc->Recorder->Clear();
    doc->Pages.AddPageNo(no);
    doc->PageObjects->InsertPage(std::move(page));
    log.Clear();
    doc->WritePage(no);
    return p;
  }
  // Plans on the measuring page (pagination objects measure texts there).
  struct Measuring {
    explicit Measuring(Doc& d) : doc(d) { doc.Recorder->StartTestPage(); }
    ~Measuring() { doc.Recorder->EndTestPage(); }
    Doc& doc;
  };
  // Writes a template from its source text into the template folder.
  void Vorlage(const QString& name, const QString& source) {
    auto liste = templatesource::Parse(source);
    tTVFileStream s(tmp.filePath(name), tTVFileStream::ModeCreate);
    liste->Store(s);
    ASSERT_EQ(s.GetStatus(), 0);
  }
  // The shipped template of that name, written from its source in data/templates.
  void ShippedVorlage(const QString& name) {
    QString fehler;
    const QString quelle = QStringLiteral(TALU_SOURCE_DIR "/data/templates/") + name.left(name.size() - 4) +
                           QStringLiteral(".tpl");
    ASSERT_TRUE(templatesource::Write(quelle, tmp.filePath(name), fehler)) << fehler.toStdString();
  }

  // Text calls with this text.
  std::vector<platform::tCanvasCall> Texts(const QString& text) const {
    std::vector<platform::tCanvasCall> r;
    for (const auto& c : log.Calls)
      if ((c.Op == u"TextRect" || c.Op == u"TextOut") && c.Text == text) r.push_back(c);
    return r;
  }
  const platform::tCanvasCall* Text(const QString& text) const {
    for (const auto& c : log.Calls)
      if ((c.Op == u"TextRect" || c.Op == u"TextOut") && c.Text == text) return &c;
    return nullptr;
  }
  // x and y (downward) where a TextRect/TextOut call writes.
  static int X(const platform::tCanvasCall& c) { return c.Op == u"TextRect" ? c.Args.at(4) : c.Args.at(0); }
  static int Y(const platform::tCanvasCall& c) { return -(c.Op == u"TextRect" ? c.Args.at(5) : c.Args.at(1)); }
  QStringList Shown() const { return testsupport::presenter().texts(); }

  platform::tCanvasLog log;
  platform::tCanvasLogScope scope{log};
  std::unique_ptr<tExtendedPrinter> printer;
  std::unique_ptr<Doc> doc;
  studysupport::TestAccess access;
  tReportChoices choices;
  QTemporaryDir tmp;
};

}  // namespace reportpages
