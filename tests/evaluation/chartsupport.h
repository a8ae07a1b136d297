#pragma once
// Shared pieces of the chart tests: a printer whose client area the test sets, a chart whose
// table and values the test gives, and the recorded calls of one page in page coordinates.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "evaluation/awgrafprinting.h"
#include "platform/printing/canvas.h"
#include "platform/printing/printerdevice.h"
#include "printing/extendedprinter.h"
#include "printing/printingservices.h"

namespace chartsupport {

// An application printer whose landscape client area is width x height (no margins).
class ClientPrinter {
 public:
  ClientPrinter(int width, int height) { Set(width, height); }
  ~ClientPrinter() { SetApplicationPrinter(nullptr); }
  ClientPrinter(const ClientPrinter&) = delete;
  ClientPrinter& operator=(const ClientPrinter&) = delete;
  void Set(int width, int height) {
    SetApplicationPrinter(nullptr);
    auto dev = std::make_unique<platform::tLoggingPrinterDevice>(QSizeF(height, width), 0, 0, 0, 0);
    device = dev.get();
    printer = std::make_unique<tExtendedPrinter>(std::move(dev));
    printer->SetOrientation(1);
    SetApplicationPrinter(printer.get());
  }
  platform::tLoggingPrinterDevice* device = nullptr;
  std::unique_ptr<tExtendedPrinter> printer;
};

// One column of a test table: caption, alignment, width and its texts.
struct Spalte {
  QString caption;
  uint16_t alignment;
  int width;
  QStringList texts;
  bool visible = true;
};

// A chart with the given columns and values (index, text, value) and sum-row columns.
class TestChart : public tAWGrafPrinting {
 public:
  TestChart(std::vector<Spalte> spalten, std::vector<std::tuple<int, QString, double>> werte,
            int sumLabel = -1, int sumValue = -1, int sumPercent = -1, float sumWert = 0)
      : tAWGrafPrinting(1, false, 1),
        spalten_(std::move(spalten)),
        werte_(std::move(werte)),
        sum_{sumLabel, sumValue, sumPercent},
        sumWert_(sumWert) {}
  void BuildData() override {
    RowHeight = 60;
    RowGap = 20;
    Legend = std::make_unique<tSpaltenLegende>();
    Bars = std::make_unique<tBalkenCollection>(60, 20);
    for (const Spalte& s : spalten_) {
      tSpaltenInfo* c = Legend->AddSpalte(s.caption, s.alignment, s.width, s.visible);
      for (const QString& t : s.texts) c->AddText(t);
    }
    for (const auto& [index, text, value] : werte_) Bars->Add(index, text, value);
    RowCount = static_cast<int32_t>(werte_.size());
    SumLabelColumn = sum_[0];
    SumValueColumn = sum_[1];
    SumPercentColumn = sum_[2];
    SumValue = sumWert_;
  }

 private:
  std::vector<Spalte> spalten_;
  std::vector<std::tuple<int, QString, double>> werte_;
  int sum_[3];
  float sumWert_;
};

// A table of n rows: number, name, value and percent columns, values 1..n; optional sum row.
std::unique_ptr<TestChart> MakeRows(int n, bool sumRow);

// The calls of one recorded page with page coordinates (y downward).
struct Page {
  std::vector<platform::tCanvasCall> calls;
  std::vector<platform::tCanvasCall> Of(const QString& op) const;
  QStringList Texts() const;
  // TextRect and TextOut calls with that text.
  std::vector<platform::tCanvasCall> TextCalls(const QString& text) const;
  // Lines as (x1, y1, x2, y2) from MoveTo/LineTo pairs.
  std::vector<std::array<int, 4>> Lines() const;
};
Page Record(tAWGrafPrinting& chart, int32_t pageNo);

}  // namespace chartsupport
