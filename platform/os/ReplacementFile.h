#pragma once
// A file written beside its target and renamed over it in one step: readers see the old file whole
// until the commit and the new one whole after it; a failure or a crash on the way leaves the old
// file as it was.
#include <sys/types.h>

#include <filesystem>
#include <string_view>

namespace osfs {

class CReplacementFile {
public:
  CReplacementFile() = default;
  // Discards a file that was never committed.
  ~CReplacementFile() { Discard(); }
  CReplacementFile(const CReplacementFile&) = delete;
  CReplacementFile& operator=(const CReplacementFile&) = delete;

  // Creates an empty temporary file in the target's folder with the given permission bits.
  bool Create(const std::filesystem::path& target, mode_t mode);
  bool Write(std::string_view bytes);
  // Flushes the file to the disk and renames it over the target; the file is closed either way and,
  // on failure, removed.
  bool Commit();
  // Closes and removes the temporary file; nothing when there is none.
  void Discard();
  bool IsCreated() const { return m_fd >= 0; }

private:
  std::filesystem::path m_target;
  std::filesystem::path m_temp;
  int m_fd = -1;
};

// The permission bits of an existing file, or `fallback` when it cannot be looked at.
mode_t PermissionBits(const std::filesystem::path& path, mode_t fallback);

// A whole file at once through a CReplacementFile, keeping an existing file's permission bits (a new
// one gets 0644). 0 on success, else the errno of the step that failed.
int ReplaceFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace osfs
