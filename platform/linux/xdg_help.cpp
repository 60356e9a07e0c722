#include "platform/linux/xdg_help.h"

#include <fcntl.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <utility>

extern char** environ;

namespace platform {

namespace {

bool IsReadableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

std::string CurrentDirectory() {
  char buf[PATH_MAX];
  return ::getcwd(buf, sizeof buf) != nullptr ? std::string(buf) : std::string();
}

// Starts argv[0] found on PATH, detached: an intermediate child starts it and exits at
// once, so the viewer is reparented to init, which reaps it, and the caller waits only for
// that short-lived child. Everything the intermediate child needs is prepared beforehand,
// so it allocates nothing after the fork.
void SpawnDetached(char* const argv[]) {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return;
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t child = ::fork();
  if (child == 0) {
    pid_t viewer = 0;
    int r = posix_spawnp(&viewer, argv[0], &actions, nullptr, argv, environ);
    ::_exit(r == 0 ? 0 : 127);
  }
  if (child > 0) {
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  posix_spawn_file_actions_destroy(&actions);
}

}  // namespace

XdgHelp::XdgHelp(std::string data_dir, std::string opener)
    : data_dir_(std::move(data_dir)), opener_(std::move(opener)) {}

std::string XdgHelp::Resolve(const char* helpFile) const {
  if (helpFile == nullptr || ::strcasecmp(helpFile, kHelpFile) != 0) return {};
  std::string cwd = CurrentDirectory();
  if (!cwd.empty()) {
    std::string here = cwd + "/" + kPageName;
    if (IsReadableFile(here)) return here;
  }
  if (!data_dir_.empty()) {
    std::string installed = data_dir_ + "/" + kPageName;
    if (installed.front() != '/' && !cwd.empty()) installed = cwd + "/" + installed;
    if (IsReadableFile(installed)) return installed;
  }
  return {};
}

void XdgHelp::Open(const char* helpFile, unsigned /*command*/, unsigned long /*data*/) {
  std::string page = Resolve(helpFile);
  if (page.empty()) return;
  std::string opener = opener_;
  char* argv[] = {opener.data(), page.data(), nullptr};
  SpawnDetached(argv);
}

}  // namespace platform
