/*
 * Holds the guarded calls of the stream's own operations; the inline read and write come here when
 * the buffered way does not serve them or an earlier operation failed.
 */
#include "hexfile/stream_guard.h"

namespace kestrion::hexfile {

Status GuardedStream::readFromStream(void* buffer, std::size_t count) {
  return guard([&] { stream_.read(buffer, count); });
}

Status GuardedStream::writeToStream(const void* buffer, std::size_t count) {
  return guard([&] { stream_.writeBuffer(buffer, count); });
}

Status GuardedStream::position(std::int64_t& value) {
  return guard([&] { value = stream_.position(); });
}

Status GuardedStream::size(std::int64_t& value) {
  return guard([&] { value = stream_.size(); });
}

}  // namespace kestrion::hexfile
