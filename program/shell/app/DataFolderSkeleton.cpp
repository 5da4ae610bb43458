/*
 * Copies the folder tree held in the program's resources to the data folder when that is missing
 * or empty. The first failure ends the copying, and its reason goes back to the caller through
 * Fail.
 */
#include "program/shell/app/DataFolderSkeleton.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <fstream>
#include <system_error>

namespace shell {
namespace {

const QString kSkeleton = QStringLiteral(":/skeleton");
// Git keeps no empty folder; this file holds one in the skeleton and is not copied.
const QString kFolderMarker = QStringLiteral(".keep");

// The result is false in each case, so a caller can fill the reason and return in one statement.
bool Fail(std::string* reason, const std::filesystem::path& path, const std::string& why) {
  *reason = path.string() + ": " + why;
  return false;
}

}  // namespace

bool PrepareDataFolder(const std::filesystem::path& folder, std::string* reason) {
  std::error_code error;
  if (std::filesystem::exists(folder, error)) {
    if (!std::filesystem::is_directory(folder, error)) return Fail(reason, folder, "not a folder");
    if (!std::filesystem::is_empty(folder, error)) return true;
  }
  // create_directories also gives false for a folder that already exists, as an empty one does
  // here, so only a set error is a failure.
  if (!std::filesystem::create_directories(folder, error) && error) return Fail(reason, folder, error.message());
  QDirIterator it(kSkeleton, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString source = it.next();
    // ":/skeleton" has 10 characters, so ":/skeleton/LOG/log.txt" is cut from position 11 to
    // "LOG/log.txt".
    const std::string relative = source.mid(kSkeleton.size() + 1).toStdString();
    const std::filesystem::path target = folder / relative;
    if (!std::filesystem::create_directories(target.parent_path(), error) && error)
      return Fail(reason, target.parent_path(), error.message());
    // The marker is skipped only after its parent folder is made; this order is what creates the
    // empty folders.
    if (QFileInfo(source).fileName() == kFolderMarker) continue;
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) return Fail(reason, relative, "missing from the program");
    const QByteArray bytes = file.readAll();
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.constData(), bytes.size());
    // Closing flushes the buffer, so a late write error shows in the check below.
    out.close();
    if (!out) return Fail(reason, target, "cannot be written");
  }
  return true;
}

}  // namespace shell
