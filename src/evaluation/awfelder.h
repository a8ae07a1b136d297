#pragma once
// The captions and value texts of the single-evaluation dialog for one work place: five
// boxes of rows (caption, second caption, value, percentage), the waiting-time note and the
// study data (study rating, cycle epsilon). Human and machine work places share one layout
// (the machine leaves the human-only cells empty and has captions of its own); a material
// work place shows the sums of its time-kind classes instead. Values are HM with two decimals;
// a zero value shows as blanks.
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class tAuswertung;
class tAuswertungMaterial;
class tZeitstudie;

// The boxes of the dialog, in the order of the arrays below.
enum tAWBox : uint8_t {
  awbGrundzeiten = 0,  // basic times and surcharges (GroupBox1)
  awbErgebnis = 1,     // te, ta, tr, T, quantity (GroupBox2)
  awbRuestzeiten = 2,  // setup times (GroupBox3)
  awbHauptNeben = 3,   // main and secondary activities (GroupBox4)
  awbTeilzeiten = 4,   // tb, tu, tn, th (GroupBox5)
};
inline constexpr int kAWBoxen = 5;
// Rows of each box (the larger of the two layouts).
inline constexpr std::array<int, kAWBoxen> kAWZeilen = {13, 6, 6, 5, 4};

struct tAWZeile {
  QString Caption;
  QString Formel;   // second caption beside the first ("m * te" beside "ta")
  QString Wert;
  QString Prozent;  // a surcharge percentage or a share
};

struct tAWFelder {
  std::array<QString, kAWBoxen> BoxCaption;
  std::array<std::vector<tAWZeile>, kAWBoxen> Boxen;  // kAWZeilen[b] rows each
  QString Hinweis;     // text 1772 under the waiting-time deduction
  QString LGCaption;   // study rating
  QString LGWert;
  QString EpsCaption;  // cycle epsilon
  QString EpsWert;
};

// Captions and values for the study's current work place from its evaluation record and
// material sums; `listKind` is the work place's time-kind group (0 human, 1 machine,
// 2 material). Reads the time-kind list for the captions of the human kinds, the setting
// "LGStudie" and the main window's `LGmitTRG`.
tAWFelder BelegeAWFelder(tZeitstudie& studie, const tAuswertung& a, const tAuswertungMaterial& material,
                         uint8_t listKind);
