#pragma once
// Dialog 100 "О программе": the product, its version and build, and the maker's requisites.
#include <QDialog>

namespace shell {

// The program version, the same number the configuration writes as Prog_Ver.
inline constexpr double kProgramVersion = 4.05;
inline constexpr int kBuildNumber = 2;

class CAboutDialog : public QDialog {
public:
  explicit CAboutDialog(QWidget* parent = nullptr);
};

}  // namespace shell
