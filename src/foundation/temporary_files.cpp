#include "foundation/temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "foundation/file_descriptor.h"

namespace kestrion::foundation {

namespace {

constexpr std::string_view TemporaryMarker = ".kestrion-";
constexpr std::size_t TemporarySuffixLength = 6;  // as mkostemp fills in
constexpr int InterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The places of the files to remove on an interrupt. A place is Free, being
// Filled by the thread that took it, or Ready: only then does the handler
// read its path. The memory is static, so the handler allocates nothing.
enum SlotState : int { Free, Filling, Ready };
struct Slot {
  std::atomic<int> state{Free};
  char path[PATH_MAX];
};
constexpr int SlotCount = 16;
std::array<Slot, SlotCount> slots;
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs lock-free state");

extern "C" void removeRecordedFilesAndRaise(int signal) {
  const int savedErrno = errno;
  for (Slot& slot : slots) {
    if (slot.state.load(std::memory_order_acquire) == Ready) {
      ::unlink(slot.path);
    }
  }
  errno = savedErrno;
  // SA_RESETHAND has put the default action back; the signal, blocked while
  // this handler runs, takes effect when it returns.
  ::raise(signal);
}

// Installs the handler for each signal whose action is the default. Asked at
// every record, not once: a child process may have put the default back.
void installInterruptHandler() {
  for (const int signal : InterruptSignals) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 ||
        current.sa_handler != SIG_DFL) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = removeRecordedFilesAndRaise;
    sigemptyset(&action.sa_mask);
    for (const int other : InterruptSignals) {
      sigaddset(&action.sa_mask, other);
    }
    action.sa_flags = SA_RESETHAND;
    ::sigaction(signal, &action, nullptr);
  }
}

bool isNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A file of folder that may be a leftover: regular, the user's own, and
// nobody holds it locked. The lock is taken and kept while the file is
// removed, so a writer that has just created it (and not yet locked it) finds
// it gone when it gets its lock, and makes another.
bool removeIfUnheld(int folderFd, const char* name) {
#if defined(__EMSCRIPTEN__)
  // Emscripten's flock grants every lock, so a running save's file cannot be
  // told from a leftover there: none is removed.
  return false;
#endif
  const FileDescriptor fd(
      ::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd) {
    return false;
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
    return false;
  }
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    return false;  // held by a running save
  }
  // Only the file that was examined goes, not one put under its name since.
  struct stat now {};
  if (::fstatat(folderFd, name, &now, AT_SYMLINK_NOFOLLOW) != 0 || now.st_dev != info.st_dev ||
      now.st_ino != info.st_ino) {
    return false;
  }
  return ::unlinkat(folderFd, name, 0) == 0;
}

}  // namespace

RemovalOnInterrupt::RemovalOnInterrupt(const std::filesystem::path& path) {
  const std::string& text = path.native();
  if (text.empty() || text.size() >= PATH_MAX) {
    return;
  }
  installInterruptHandler();
  for (int i = 0; i < SlotCount; ++i) {
    int expected = Free;
    if (slots[i].state.compare_exchange_strong(expected, Filling, std::memory_order_acquire)) {
      std::memcpy(slots[i].path, text.c_str(), text.size() + 1);
      slots[i].state.store(Ready, std::memory_order_release);
      slot_ = i;
      return;
    }
  }
}

RemovalOnInterrupt& RemovalOnInterrupt::operator=(RemovalOnInterrupt&& other) noexcept {
  if (this != &other) {
    release();
    slot_ = other.slot_;
    other.slot_ = -1;
  }
  return *this;
}

void RemovalOnInterrupt::release() noexcept {
  if (slot_ >= 0) {
    slots[slot_].state.store(Free, std::memory_order_release);
    slot_ = -1;
  }
}

InterruptsBlocked::InterruptsBlocked() {
  sigset_t block;
  sigemptyset(&block);
  for (const int signal : InterruptSignals) {
    sigaddset(&block, signal);
  }
  ::pthread_sigmask(SIG_BLOCK, &block, &saved_);
}

InterruptsBlocked::~InterruptsBlocked() {
  ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

bool isTemporaryFileName(std::string_view name) {
  if (name.size() < 1 + 1 + TemporaryMarker.size() + TemporarySuffixLength || name.front() != '.') {
    return false;
  }
  const std::string_view suffix = name.substr(name.size() - TemporarySuffixLength);
  for (const char c : suffix) {
    if (!isNameCharacter(c)) {
      return false;
    }
  }
  const std::size_t markerAt = name.size() - TemporarySuffixLength - TemporaryMarker.size();
  return markerAt > 1 && name.substr(markerAt, TemporaryMarker.size()) == TemporaryMarker;
}

std::size_t removeStaleTemporaryFiles(const std::filesystem::path& folder) {
  const std::filesystem::path where = folder.empty() ? std::filesystem::path(".") : folder;
  const FileDescriptor folderFd(::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folderFd) {
    return 0;
  }
  // The listing gets a descriptor of its own; closedir closes it.
  FileDescriptor listingFd(::fcntl(folderFd.get(), F_DUPFD_CLOEXEC, 0));
  DIR* listing = listingFd ? ::fdopendir(listingFd.get()) : nullptr;
  if (listing == nullptr) {
    return 0;
  }
  listingFd.release();
  std::size_t removed = 0;
  while (const dirent* entry = ::readdir(listing)) {
    if (isTemporaryFileName(entry->d_name) && removeIfUnheld(folderFd.get(), entry->d_name)) {
      ++removed;
    }
  }
  ::closedir(listing);
  return removed;
}

}  // namespace kestrion::foundation
