#pragma once
// The 16 images of the calculator tree, 16 × 16 pixels, in their order: 0 the root, 1 and 2 a group
// closed and open, 3 a calculator, 4 with automatic polls, 5 with monitoring, 6 with both, 7 to 15
// the data items (one picture for all).
#include <QIcon>

namespace shell {

// Drawn anew on every call: the view keeps the ones it uses.
QIcon TreeImage(int image);

}  // namespace shell
