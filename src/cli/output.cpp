/*
 * Buffers output for a file descriptor and turns a failed write into a message and an exit status.
 * Characters collect in buffer_ until it is full, flushed or destroyed, and writeAll hands them to
 * the system. The first error stays in error_, which stops later writes and lets finishOutput name
 * the cause.
 */
#include "cli/output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>

#include "foundation/language.h"
#include "ui/core/diff_text.h"

namespace kestrion::cli {

using namespace foundation::literals;

namespace {

constexpr std::size_t OutputBufferSize = std::size_t{64} * 1024;

bool isControl(char c) {
  // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a control
  // character without this cast.
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

}  // namespace

DescriptorOutput::DescriptorOutput(int fd) : fd_(fd) {
  buffer_.resize(OutputBufferSize);
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

DescriptorOutput::~DescriptorOutput() {
  flushBuffer();
}

bool DescriptorOutput::writeAll(const char* data, std::size_t count) {
  // A write may take only part: of 100 bytes with 60 taken, the loop goes on with the remaining
  // 40. An earlier error skips the loop, so even an empty flush reports it.
  while (count > 0 && error_ == 0) {
    const ssize_t put = ::write(fd_, data, count);
    if (put < 0 && errno == EINTR) {
      continue;
    }
    // A write of 0 bytes sets no errno; EIO stands in, so that the loop ends and the failure is
    // recorded.
    if (put <= 0) {
      error_ = put < 0 ? errno : EIO;
      break;
    }
    data += put;
    count -= static_cast<std::size_t>(put);
  }
  return error_ == 0;
}

bool DescriptorOutput::flushBuffer() {
  const auto pending = static_cast<std::size_t>(pptr() - pbase());
  const bool ok = writeAll(pbase(), pending);
  // Empties the buffer after a failure too: the pending text is dropped, not tried again.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return ok;
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type c) {
  if (!flushBuffer()) {
    return traits_type::eof();
  }
  // The flush has made room for c. An eof argument asks for the flush alone, and not_eof keeps its
  // result from looking like a failure.
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

std::streamsize DescriptorOutput::xsputn(const char* data, std::streamsize count) {
  const auto size = static_cast<std::size_t>(count);
  // Text that exactly fills the free space is still only copied; the next character triggers the
  // write.
  if (size <= static_cast<std::size_t>(epptr() - pptr())) {
    std::memcpy(pptr(), data, size);
    pbump(static_cast<int>(size));
    return count;
  }
  // Too much for the buffer: what is in it goes first, then the rest directly.
  if (!flushBuffer() || !writeAll(data, size)) {
    return 0;
  }
  return count;
}

int DescriptorOutput::sync() {
  return flushBuffer() ? 0 : -1;
}

std::string outputFailureReason(int error) {
  switch (error) {
    case 0:
      return "Schreibfehler"_tr8;
    case ENOSPC:
      return "Kein Platz mehr auf dem Gerät"_tr8;
    case EBADF:
      return "Die Standardausgabe ist nicht geöffnet"_tr8;
    case EIO:
      return "Ein-/Ausgabefehler"_tr8;
    case EPIPE:
      return "Der Empfänger hat die Ausgabe geschlossen"_tr8;
    case EFBIG:
      return "Die Datei ist zu groß"_tr8;
    case EDQUOT:
      return "Das Kontingent ist erschöpft"_tr8;
    default:
      return std::strerror(error);
  }
}

int finishOutput(std::ostream& out, std::ostream& err, int result, int failureExit) {
  // A refused write may show only now, when sync returns -1 and the stream goes bad; the state is
  // therefore tested after the flush.
  out.flush();
  if (out) {
    return result;
  }
  // With another kind of stream buffer the errno is unknown, and 0 gives the general
  // "Schreibfehler".
  const auto* descriptor = dynamic_cast<const DescriptorOutput*>(out.rdbuf());
  err << foundation::formatText("Ausgabe fehlgeschlagen: %1"_tr8,
                                {outputFailureReason(descriptor ? descriptor->error() : 0)})
      << "\n";
  err.flush();
  return failureExit;
}

std::string printable(std::string_view text) {
  return ui::EscapeControls(text);
}

bool hasControlCharacter(std::string_view text) {
  for (const char c : text) {
    if (isControl(c)) {
      return true;
    }
  }
  return false;
}

}  // namespace kestrion::cli
