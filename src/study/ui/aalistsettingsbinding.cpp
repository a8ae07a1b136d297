// The check-box side of tAAListSettings, kept apart so that the settings themselves need no
// widgets.
#include <QAbstractButton>

#include "study/aalistsettings.h"

void tAAListSettings::BindCheckBoxes(const std::array<QAbstractButton*, kAAListSpalten>& boxes) {
  UnbindCheckBoxes();
  for (int col = 0; col < kAAListSpalten; ++col) {
    QAbstractButton* box = boxes[col];
    Controls[col] = box;
    if (!box) continue;
    box->setChecked(Spalten[col] != 0);
    Connections[col] =
        QObject::connect(box, &QAbstractButton::clicked, box, [this, box] { OnCheckBoxClicked(box); });
  }
  UpdateEnabled();
}

void tAAListSettings::OnCheckBoxClicked(QAbstractButton* box) {
  int col = 0;
  for (int i = 0; i < kAAListSpalten; ++i) {
    if (Controls[i] == box) {
      col = i;
      break;
    }
  }
  SetSpalte(col, box->isChecked());
  UpdateEnabled();
}

void tAAListSettings::UpdateEnabled() {
  const int32_t druckbreite = GetDruckbreite();
  const int32_t belegt = GetBelegteBreite();
  for (int col = 0; col < kAAListSpalten; ++col) {
    QAbstractButton* box = Controls[col];
    if (!box) continue;
    box->setEnabled(box->isChecked() || GetSpaltenBreite(col) + belegt < druckbreite);
  }
}
