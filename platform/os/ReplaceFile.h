#pragma once
// Writing a whole file so that it is there complete or not changed at all.
#include <filesystem>
#include <string_view>

namespace osfs {

// Writes `bytes` into a new file beside `path`, flushes it to the disk and renames it over `path`:
// a reader never sees half a file, and any failure leaves a file already at `path` as it was, with
// nothing left beside it. 0 on success, else the errno of the step that failed.
int ReplaceFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace osfs
