#pragma once
// The one message box helper. Texts and captions are CP1251; the type is the MB_ buttons and icon of
// include/MessageBoxTypes.h, the answer one of IDOK, IDCANCEL, IDYES, IDNO. Buttons are Russian.
// Tests replace the boxes with a script (SetMessageBoxes), so no test ever waits on a window.
#include <QWidget>

#include "include/MessageBoxTypes.h"

#include "platform/qt/Export.h"

namespace qtui {

class ORVISTOQT_API IMessageBoxes {
public:
  virtual ~IMessageBoxes() = default;
  // parent may be null: the box then sits over the active window.
  virtual int Show(QWidget* parent, const char* text, const char* caption, UINT type) = 0;
};

// The product name that most boxes carry as caption (CP1251).
ORVISTOQT_API const char* ProductCaption();

// The boxes in force: the real ones unless a test set others.
ORVISTOQT_API IMessageBoxes& MessageBoxes();
// Puts boxes in force; nullptr restores the real ones. The caller keeps ownership.
ORVISTOQT_API void SetMessageBoxes(IMessageBoxes* boxes);

// Shows a box through the boxes in force. Caption null: the product name.
ORVISTOQT_API int MessageBox(const char* text, const char* caption = nullptr, UINT type = MB_OK | MB_ICONERROR,
                             QWidget* parent = nullptr);

// The window a modal dialog or box takes as parent: the active modal widget, else the active window.
ORVISTOQT_API QWidget* ActiveWindow();

}  // namespace qtui
