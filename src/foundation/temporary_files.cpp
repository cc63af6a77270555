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
#include <cstdint>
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

// What the handler and the stretches share, in one word, so that each side
// sees the other's last change: how many stretches run (the low bits), the
// interrupt that waits for them to end (the next byte; 0 for none), and
// whether the process is ending by an interrupt (the top bit).
constexpr std::uint32_t StretchMask = 0xFFFF;
constexpr int WaitingShift = 16;
constexpr std::uint32_t WaitingMask = std::uint32_t{0xFF} << WaitingShift;
constexpr std::uint32_t Ending = std::uint32_t{1} << 31;
std::atomic<std::uint32_t> stretchState{0};
static_assert(std::atomic<std::uint32_t>::is_always_lock_free, "the handler needs lock-free state");

// Removes the recorded files and ends the process by signal, its default
// action put back. Runs in the handler or where the last stretch ends.
void endByInterrupt(int signal) {
  for (Slot& slot : slots) {
    if (slot.state.load(std::memory_order_acquire) == Ready) {
      ::unlink(slot.path);
    }
  }
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  ::sigaction(signal, &standard, nullptr);
  // To the process, not to the calling thread, which blocks the signal here
  // (in the handler, or in the stretch that ends): the first thread that
  // lets it through takes it.
  ::kill(::getpid(), signal);
}

extern "C" void removeRecordedFilesOrWait(int signal) {
  const int savedErrno = errno;
  std::uint32_t state = stretchState.load(std::memory_order_acquire);
  std::uint32_t next = 0;
  do {
    if ((state & Ending) != 0) {
      errno = savedErrno;
      return;  // another thread is ending the process already
    }
    if ((state & StretchMask) == 0) {
      next = state | Ending;
    } else if ((state & WaitingMask) == 0) {
      next = state | (static_cast<std::uint32_t>(signal) << WaitingShift);
    } else {
      next = state;  // an interrupt waits already
    }
  } while (!stretchState.compare_exchange_weak(state, next, std::memory_order_acq_rel));
  if ((next & Ending) != 0) {
    endByInterrupt(signal);
  }
  errno = savedErrno;
}

bool isOurHandler(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == removeRecordedFilesOrWait;
}

// Installs the handler for each signal whose action is the default. Asked at
// every stretch, not once: a child process may have put the default back.
void installInterruptHandler() {
  for (const int signal : InterruptSignals) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 ||
        current.sa_handler != SIG_DFL) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = removeRecordedFilesOrWait;
    sigemptyset(&action.sa_mask);
    for (const int other : InterruptSignals) {
      sigaddset(&action.sa_mask, other);
    }
    // A thread whose call the handler interrupts to let the signal wait goes
    // on with that call.
    action.sa_flags = SA_RESTART;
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

InterruptsDeferred::InterruptsDeferred() {
  sigset_t block;
  sigemptyset(&block);
  for (const int signal : InterruptSignals) {
    sigaddset(&block, signal);
  }
  ::pthread_sigmask(SIG_BLOCK, &block, &saved_);
  installInterruptHandler();
  std::uint32_t state = stretchState.load(std::memory_order_acquire);
  do {
    if ((state & Ending) != 0 || (state & StretchMask) == StretchMask) {
      return;
    }
  } while (!stretchState.compare_exchange_weak(state, state + 1, std::memory_order_acq_rel));
  entered_ = true;
}

InterruptsDeferred::~InterruptsDeferred() {
  if (entered_) {
    std::uint32_t state = stretchState.load(std::memory_order_acquire);
    std::uint32_t next = 0;
    do {
      next = state - 1;
      if ((next & StretchMask) == 0 && (next & WaitingMask) != 0) {
        next = (next & ~WaitingMask) | Ending;
      }
    } while (!stretchState.compare_exchange_weak(state, next, std::memory_order_acq_rel));
    if ((next & Ending) != 0 && (state & Ending) == 0) {
      endByInterrupt(static_cast<int>((state & WaitingMask) >> WaitingShift));
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

bool InterruptsDeferred::interruptWaiting() {
  if ((stretchState.load(std::memory_order_acquire) & (WaitingMask | Ending)) != 0) {
    return true;
  }
  // An interrupt blocked by this thread (the only one there is, or the only
  // one that lets it through) is pending rather than waiting.
  sigset_t pending;
  if (::sigpending(&pending) != 0) {
    return false;
  }
  for (const int signal : InterruptSignals) {
    struct sigaction current {};
    if (sigismember(&pending, signal) == 1 && ::sigaction(signal, nullptr, &current) == 0 &&
        isOurHandler(current)) {
      return true;
    }
  }
  return false;
}

void ignoreFileSizeSignal() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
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
