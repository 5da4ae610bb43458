// The driver manager keeps its parsed odbcinst.ini for the life of the process; that is not a leak of
// ours, and a sanitizer build would otherwise fail every database test on it.
#include <dlfcn.h>

extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libodbcinst.so\n";
}

namespace {

// The SQLite driver loads the installer library itself to read a data source and unloads it again,
// which leaves its profile cache behind without a name the suppression could match: held here, the
// library stays loaded and its cache stays reachable.
[[maybe_unused]] void* const g_keepInstallerLoaded = dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_GLOBAL);

}  // namespace
