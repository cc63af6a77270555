#include "foundation/large_memory.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "foundation/speed_switches.h"

namespace kestrion::foundation {

namespace {

constexpr std::size_t HugePage = GiveBackUnit;

// Below this size a buffer is not worth the advice.
constexpr std::size_t LargeBuffer = std::size_t{4} << 20;

std::uintptr_t hugePageAbove(std::uintptr_t address) {
  return (address + HugePage - 1) & ~(HugePage - 1);
}

// Gives advice for the whole 2 MiB pages inside [data, data + size).
void adviseWholeHugePages(void* data, std::size_t size, int advice) {
  static const bool off = TechniqueOff("memory-advice");
  if (off) {
    return;
  }
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = hugePageAbove(begin);
  const std::uintptr_t end = (begin + size) & ~(HugePage - 1);
  if (data != nullptr && first < end) {
    ::madvise(reinterpret_cast<void*>(first), end - first, advice);
  }
}

}  // namespace

void RestartWithHugePageHeap(char** argv) {
#if defined(__GLIBC__) && !defined(KESTRION_OWN_ALLOCATOR) && !defined(__SANITIZE_THREAD__)
  if (argv == nullptr || argv[0] == nullptr || std::getenv("GLIBC_TUNABLES") != nullptr ||
      TechniqueOff("memory-advice")) {
    return;
  }
  // Under a limit of address space memory is scarce, and a heap in huge
  // pages reaches the limit sooner (below about 8 MB before the first line).
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) != 0 ||
      (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < (rlim_t{1} << 30))) {
    return;
  }
  if (::setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1", 1) != 0) {
    return;
  }
  ::execv("/proc/self/exe", argv);
  ::unsetenv("GLIBC_TUNABLES");
#else
  static_cast<void>(argv);
#endif
}

void AdviseHugePages(void* data, std::size_t size) {
#if defined(MADV_HUGEPAGE)
  // A system without huge pages refuses the advice, which changes nothing.
  adviseWholeHugePages(data, size, MADV_HUGEPAGE);
#else
  (void)data;
  (void)size;
#endif
}

void GiveBackMemory(void* data, std::size_t size) {
  // A system that refuses keeps the memory, which changes nothing.
  adviseWholeHugePages(data, size, MADV_DONTNEED);
}

void GiveBackUnused(Bytes& bytes) {
  GiveBackMemory(bytes.data() + bytes.size(), bytes.capacity() - bytes.size());
}

void ReserveLarge(Bytes& bytes, std::size_t size) {
  if (size <= bytes.capacity()) {
    return;
  }
  bytes.reserve(size);
  if (size >= LargeBuffer) {
    AdviseHugePages(bytes.data(), bytes.capacity());
  }
}

}  // namespace kestrion::foundation
