#pragma once
// What the screen-mask objects ask for when a mask is shown: the run-time controls on a host
// window. The objects decide which control they need (a frame, a line only when it is
// horizontal or vertical, a label, a picture only when its file is found, a field control of
// the kind of the field's data type); the widget layer builds the controls
// (dataengine/ui/screenmaskcontrols.h) and installs itself as the factory. Without a factory
// the objects create nothing.
#include <cstdint>

#include "platform/printing/canvas.h"

class tScreenMaskHost;  // the window that holds the controls (widget layer)
class tScreenMaskText;
class tScreenMaskImage;
class tScreenMaskField;

namespace maskctrl {
// Bevel shapes of the frame and line controls.
inline constexpr uint8_t bsBox = 0, bsFrame = 1, bsTopLine = 2, bsBottomLine = 3, bsLeftLine = 4,
                         bsRightLine = 5;

// The field-control kinds, one per set of data types.
enum class tFieldKind : uint8_t {
  None, Num, Str, MediaPanel, CheckBox, Time, Date, Zeit, Memo, ZABox, DateTime, Addition
};
// The kind of a data type (modulo 128); None for lists, sub-objects and unknown types.
tFieldKind FieldKindOf(uint8_t dataType);
}  // namespace maskctrl

class tScreenMaskControlFactory {
 public:
  virtual ~tScreenMaskControlFactory() = default;
  virtual void CreateFrameControl(tScreenMaskHost* host, const platform::tRect& bounds, uint8_t shape) = 0;
  virtual void CreateLabelControl(tScreenMaskHost* host, tScreenMaskText* text) = 0;
  virtual void CreateImageControl(tScreenMaskHost* host, tScreenMaskImage* image) = 0;
  // Creates the field control of the kind and runs its InitControl.
  virtual void CreateFieldControl(tScreenMaskHost* host, tScreenMaskField* field, maskctrl::tFieldKind kind) = 0;
};

// Installs the factory (not owned); nullptr removes it.
void SetScreenMaskControlFactory(tScreenMaskControlFactory* factory);
tScreenMaskControlFactory* ScreenMaskControlFactory();
