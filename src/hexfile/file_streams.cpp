/*
 * Presents hex text as a binary stream for reading, and writes values out as hex text. When a hex
 * stream is opened for reading, the whole text is converted into image_, and later reads and seeks
 * work on that image alone. When writing, a method builds its text in text_ (beginText, the
 * content, appendNewLines), then flushText hands it on; a collecting stream keeps it instead. The
 * progress stream underneath forwards to an inner stream, which may be absent. Files opened for
 * writing go through an AtomicFileWriter, which commit reaches from here.
 */
#include "hexfile/file_streams.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>

#include "foundation/cp1252.h"
#include "foundation/errors.h"
#include "foundation/file_stream.h"
#include "foundation/language.h"
#include "foundation/large_memory.h"
#include "hexfile/hex_convert.h"
#include "hexfile/stream_guard.h"

namespace kestrion::hexfile {

using namespace foundation::literals;

namespace {

// The two upper-case digits of every byte value, back to back.
constexpr std::array<char, 512> HexPairs = [] {
  constexpr char digits[] = "0123456789ABCDEF";
  std::array<char, 512> table{};
  // Byte 0xA7 (167) has its digits at 334 and 335: 'A' from the high half, then '7' from the low
  // half. Writers copy both in one step.
  for (std::size_t b = 0; b < 256; ++b) {
    table[2 * b] = digits[b >> 4];
    table[2 * b + 1] = digits[b & 0x0F];
  }
  return table;
}();

std::unique_ptr<foundation::TStream> openFile(const std::filesystem::path& fileName,
                                              OpenMode mode) {
  if (mode == OpenMode::Read) {
    return std::make_unique<foundation::FileReader>(fileName);
  }
  return std::make_unique<foundation::AtomicFileWriter>(fileName);
}

// Counts and indents arrive signed. Cast directly, -3 would become a huge size; here it becomes 0.
std::size_t nonNegative(std::int32_t value) {
  return value > 0 ? static_cast<std::size_t>(value) : 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// TProgressFileStream

TProgressFileStream::TProgressFileStream(foundation::IProgress* progress,
                                         const std::filesystem::path& fileName, OpenMode mode)
    : progress_(progress), inner_(openFile(fileName, mode)) {
  shareWindowsOf(*inner_);
}

// inner may be null, as it is for a hex stream that reads from its image, so the methods below
// check inner_ before using it.
TProgressFileStream::TProgressFileStream(foundation::IProgress* progress,
                                         std::unique_ptr<foundation::TStream> inner)
    : progress_(progress), inner_(std::move(inner)) {
  if (inner_) {
    shareWindowsOf(*inner_);
  }
}

std::size_t TProgressFileStream::read(void* buffer, std::size_t count) {
  if (!inner_) {
    return 0;
  }
  return inner_->read(buffer, count);
}

// With no inner stream a write raises an error, while a read merely reports 0 bytes: data to be
// written must not vanish unnoticed.
std::size_t TProgressFileStream::write(const void* buffer, std::size_t count) {
  if (!inner_) {
    throw foundation::EWriteError(writeErrorMessage());
  }
  return inner_->write(buffer, count);
}

std::int64_t TProgressFileStream::seek(std::int64_t offset, foundation::SeekOrigin origin) {
  if (!inner_) {
    return foundation::seekTarget(0, offset);
  }
  return inner_->seek(offset, origin);
}

void TProgressFileStream::setSize(std::int64_t size) {
  if (!inner_) {
    throw foundation::EWriteError(writeErrorMessage());
  }
  inner_->setSize(size);
}

// Only an AtomicFileWriter has something to commit. For another kind of inner stream, or none, the
// cast gives null and the call does nothing.
void TProgressFileStream::commit() {
  if (auto* writer = dynamic_cast<foundation::AtomicFileWriter*>(inner_.get())) {
    writer->commit();
  }
}

void TProgressFileStream::setBackupCount(int count) {
  if (auto* writer = dynamic_cast<foundation::AtomicFileWriter*>(inner_.get())) {
    writer->setBackupCount(count);
  }
}

std::string TProgressFileStream::backupNotice() const {
  if (const auto* writer = dynamic_cast<const foundation::AtomicFileWriter*>(inner_.get())) {
    return writer->backupNotice();
  }
  return {};
}

// The result is null for a stream of another kind, and also when a progress stream was made
// without a progress object, so callers must check it.
foundation::IProgress* ProgressOf(foundation::TStream& stream) {
  if (auto* progressStream = dynamic_cast<TProgressFileStream*>(&stream)) {
    return progressStream->ProgressForm();
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// THexFileStream

THexFileStream::THexFileStream(foundation::IProgress* progress, char openDelimiter,
                               char closeDelimiter)
    : TProgressFileStream(progress),
      mode_(OpenMode::Read),
      openDelimiter_(openDelimiter),
      closeDelimiter_(closeDelimiter) {}

// Only Create gives the base an inner stream. For Read the file is opened, read and closed within
// this constructor, and the base gets null.
THexFileStream::THexFileStream(foundation::IProgress* progress,
                               const std::filesystem::path& fileName, OpenMode mode,
                               char openDelimiter, char closeDelimiter)
    : TProgressFileStream(progress, mode == OpenMode::Create ? openFile(fileName, mode) : nullptr),
      mode_(mode),
      openDelimiter_(openDelimiter),
      closeDelimiter_(closeDelimiter) {
  if (mode_ != OpenMode::Read) {
    return;
  }
  // One read of the whole file; the reader is not needed after the conversion.
  std::string text;
  {
    foundation::FileReader reader(fileName);
    const std::int64_t size = reader.seek(0, foundation::SeekOrigin::End);
    reader.seek(0, foundation::SeekOrigin::Begin);
    // Reserving first gives the advice a buffer whose pages are still largely untouched; resize
    // then fills it with zeros, which touches them.
    text.reserve(static_cast<std::size_t>(size));
    foundation::AdviseHugePages(text.data(), text.capacity());
    text.resize(static_cast<std::size_t>(size));
    // The size was taken beforehand, so fewer bytes mean the text is incomplete. It is refused
    // rather than converted in part.
    if (reader.read(text.data(), text.size()) < text.size()) {
      throw foundation::EStreamError("Die Datei konnte nicht komplett gelesen werden"_tr);
    }
  }
  convert(text);
}

THexFileStream::THexFileStream(foundation::IProgress* progress,
                               std::unique_ptr<foundation::TStream> sink, char openDelimiter,
                               char closeDelimiter)
    : TProgressFileStream(progress, std::move(sink)),
      mode_(OpenMode::Create),
      openDelimiter_(openDelimiter),
      closeDelimiter_(closeDelimiter) {}

// Starts from the constructor for reading and then switches to Create. There is no inner stream:
// collecting_ makes beginText keep the earlier text and flushText return before it would write.
std::unique_ptr<THexFileStream> THexFileStream::Collector(char openDelimiter, char closeDelimiter) {
  std::unique_ptr<THexFileStream> stream(
      new THexFileStream(nullptr, openDelimiter, closeDelimiter));
  stream->mode_ = OpenMode::Create;
  stream->collecting_ = true;
  stream->sharesWork_ = false;
  return stream;
}

std::unique_ptr<THexFileStream> THexFileStream::FromText(foundation::IProgress* progress,
                                                         std::string_view text, char openDelimiter,
                                                         char closeDelimiter) {
  std::unique_ptr<THexFileStream> stream(
      new THexFileStream(progress, openDelimiter, closeDelimiter));
  stream->convert(text);
  return stream;
}

// The position goes back to 0 because it counts bytes of the new image, not characters of the
// text.
void THexFileStream::convert(std::string_view text) {
  image_ = convertHexText(text, openDelimiter_, closeDelimiter_, ProgressForm());
  imagePosition_ = 0;
}

foundation::Bytes THexFileStream::GetImage() const {
  if (mode_ != OpenMode::Read) {
    throw foundation::Exception(
        "Der Zugriff auf das Binärimage ist nur bei Dateien möglich, die zum Lesen geöffnent "
        "wurden."_tr);
  }
  return image_;
}

// With a 10-byte image and the position at 8, a read of 4 delivers 2 bytes and leaves the position
// at 12; the next read delivers 0.
std::size_t THexFileStream::read(void* buffer, std::size_t count) {
  if (mode_ != OpenMode::Read) {
    return TProgressFileStream::read(buffer, count);
  }
  const auto size = static_cast<std::int64_t>(image_.size());
  std::size_t delivered = 0;
  if (imagePosition_ < size) {
    delivered = std::min(count, static_cast<std::size_t>(size - imagePosition_));
    if (delivered > 0) {
      std::memcpy(buffer, image_.data() + imagePosition_, delivered);
    }
  }
  // The position moves by the count asked for, also past the end of the image.
  const auto wanted =
      static_cast<std::int64_t>(std::min<std::size_t>(count, static_cast<std::size_t>(INT64_MAX)));
  // Comparing with the room left avoids a signed overflow in the sum; the position stops at
  // INT64_MAX instead.
  imagePosition_ = wanted > INT64_MAX - imagePosition_ ? INT64_MAX : imagePosition_ + wanted;
  return delivered;
}

// In Read mode offsets count converted bytes, so End means the end of the image, not of the hex
// text.
std::int64_t THexFileStream::seek(std::int64_t offset, foundation::SeekOrigin origin) {
  if (mode_ != OpenMode::Read) {
    return TProgressFileStream::seek(offset, origin);
  }
  std::int64_t base = 0;
  switch (origin) {
    case foundation::SeekOrigin::Begin:
      base = 0;
      break;
    case foundation::SeekOrigin::Current:
      base = imagePosition_;
      break;
    case foundation::SeekOrigin::End:
      base = static_cast<std::int64_t>(image_.size());
      break;
  }
  imagePosition_ = foundation::seekTarget(base, offset);
  return imagePosition_;
}

// In Read mode only the image in memory changes. The position stays where it is, and if it now
// lies past the end, reads deliver nothing.
void THexFileStream::setSize(std::int64_t size) {
  if (mode_ != OpenMode::Read) {
    TProgressFileStream::setSize(size);
    return;
  }
  if (size < 0) {
    throw foundation::EStreamError(foundation::negativePositionMessage(size));
  }
  image_.resize(static_cast<std::size_t>(size));
}

// Writing ------------------------------------------------------------------

void THexFileStream::Text::reallocate(std::size_t count) {
  // Doubling keeps the number of copies low as text grows piece by piece. Slack is room beyond the
  // counted size for fixed-size stores that run over; it must be at least 16, since beginText
  // copies 16 bytes even for an indent of 0.
  const std::size_t capacity = std::max({capacity_ * 2, size_ + count + Slack, std::size_t{256}});
  // Plain new leaves the characters unset, whereas std::make_unique would zero them all just to be
  // overwritten.
  auto chars = std::unique_ptr<char[]>(new char[capacity]);
  if (size_ > 0) {
    std::memcpy(chars.get(), chars_.get(), size_);
  }
  chars_ = std::move(chars);
  capacity_ = capacity;
}

// text must not point into this same buffer, because growing may replace and free it. An empty
// view may hold a null pointer, which memcpy must not get.
void THexFileStream::Text::append(std::string_view text) {
  if (!text.empty()) {
    std::memcpy(grow(text.size()), text.data(), text.size());
  }
}

void THexFileStream::beginText(std::int32_t indent) {
  if (!collecting_) {
    text_.clear();
  }
  const std::size_t tabs = nonNegative(indent);
  char* out = text_.grow(tabs);
  // With an indent of 3, 16 tabs are stored but only 3 are counted, so the next append overwrites
  // the other 13.
  if (tabs <= 16) {
    // The usual indents in one fixed-size copy (the text has the slack).
    std::memcpy(out, "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t", 16);
  } else {
    std::memset(out, '\t', tabs);
  }
}

void THexFileStream::appendNewLines(std::int32_t count) {
  for (std::size_t i = nonNegative(count); i > 0; --i) {
    std::memcpy(text_.grow(2), "\r\n", 2);
  }
}

// Bytes go out in the order they lie in memory. With a count of 0 the pointer is not read and may
// be null.
void THexFileStream::appendHex(const std::uint8_t* bytes, std::size_t count) {
  char* out = text_.grow(2 * count);
  for (std::size_t i = 0; i < count; ++i) {
    std::memcpy(out + 2 * i, &HexPairs[2 * static_cast<std::size_t>(bytes[i])], 2);
  }
}

Status THexFileStream::flushText() {
  // Text that putBuffered accepts counts as written here. Only text it declines goes through write
  // below.
  if (collecting_ || text_.empty() || putBuffered(text_.data(), text_.size())) {
    return StatusOk;
  }
  bool complete = false;
  const Status status =
      Guarded(*this, [&] { complete = write(text_.data(), text_.size()) == text_.size(); });
  // A short write that raised no error would otherwise pass for success; it becomes StatusError. A
  // status from Guarded is passed on as it is.
  return status == StatusOk && !complete ? StatusError : status;
}

Status THexFileStream::WriteText(std::int32_t indent, std::string_view text,
                                 std::int32_t lineBreaks) {
  beginText(indent);
  text_.append(text);
  appendNewLines(lineBreaks);
  return flushText();
}

Status THexFileStream::WriteNewLines(std::int32_t count) {
  // Needed even without an indent: it drops the text of the previous call, which would otherwise
  // be written again.
  beginText(0);
  appendNewLines(count);
  return flushText();
}

Status THexFileStream::WriteComment(std::int32_t indent, std::string_view text,
                                    std::int32_t lineBreaks) {
  beginText(indent);
  text_.append(openDelimiter_);
  text_.append(text);
  text_.append(closeDelimiter_);
  text_.append(' ');
  appendNewLines(lineBreaks);
  return flushText();
}

Status THexFileStream::WriteByte(std::int32_t indent, std::uint8_t value, std::int32_t lineBreaks) {
  beginText(indent);
  appendHex(&value, 1);
  appendNewLines(lineBreaks);
  return flushText();
}

Status THexFileStream::WriteWord(std::int32_t indent, std::uint16_t value,
                                 std::int32_t lineBreaks) {
  // The shifts put the low byte first whatever the machine's own order: 0x1234 is written as 3412.
  const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value),
                                 static_cast<std::uint8_t>(value >> 8)};
  beginText(indent);
  appendHex(bytes, 2);
  appendNewLines(lineBreaks);
  return flushText();
}

Status THexFileStream::WriteDWord(std::int32_t indent, std::uint32_t value,
                                  std::int32_t lineBreaks) {
  // Low byte first, as in WriteWord: 93 (0x5D) is written as 5D000000.
  const std::uint8_t bytes[4] = {
      static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
      static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  beginText(indent);
  appendHex(bytes, 4);
  appendNewLines(lineBreaks);
  return flushText();
}

Status THexFileStream::writeArray(std::int32_t indent, const void* data, std::int32_t count,
                                  std::size_t elementSize, std::int32_t separatorWidth,
                                  std::int32_t lineBreaks) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // Null data or a count below 1 leaves no values, but the indent and line breaks are still
  // written. Three 4-byte values one TAB apart take 3 * 8 + 2 = 26 characters; the check for n > 0
  // keeps n - 1 from wrapping around.
  const std::size_t n = bytes == nullptr ? 0 : nonNegative(count);
  const std::size_t tabs = nonNegative(separatorWidth);
  beginText(indent);
  // The whole array in one step: its length is known, so the text grows once.
  char* out = text_.grow(n * 2 * elementSize + (n > 0 ? (n - 1) * tabs : 0));
  if (elementSize == 4 && tabs == 1) {
    // The usual form (32-bit values, one TAB apart): each value's eight digits
    // and the TAB before the next in two fixed-size stores.
    for (std::size_t i = 0; i < n; ++i, bytes += 4) {
      std::uint64_t digits = 0;
      for (std::size_t b = 0; b < 4; ++b) {
        std::uint16_t pair = 0;
        std::memcpy(&pair, &HexPairs[2 * static_cast<std::size_t>(bytes[b])], 2);
        // The first byte's pair takes the lowest 16 bits, so on a little-endian machine it is
        // stored first and the digits keep the byte order of the data.
        digits |= static_cast<std::uint64_t>(pair) << (16 * b);
      }
      std::memcpy(out, &digits, 8);
      // Three values store 27 characters where 26 are counted; the last TAB is the extra one.
      out[8] = '\t';  // overwritten after the last value (the text has the slack)
      out += 9;
    }
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      // Separators stand between values only, which matches the n - 1 counted above.
      if (i > 0) {
        if (tabs == 1) {
          *out = '\t';  // the usual width, without a call
        } else {
          std::memset(out, '\t', tabs);
        }
        out += tabs;
      }
      for (std::size_t b = 0; b < elementSize; ++b, out += 2) {
        std::memcpy(out, &HexPairs[2 * static_cast<std::size_t>(bytes[elementSize * i + b])], 2);
      }
    }
  }
  appendNewLines(lineBreaks);
  return flushText();
}

Status THexFileStream::WriteByteArray(std::int32_t indent, const void* data, std::int32_t count,
                                      std::int32_t separatorWidth, std::int32_t lineBreaks) {
  return writeArray(indent, data, count, 1, separatorWidth, lineBreaks);
}

Status THexFileStream::WriteDWordArray(std::int32_t indent, const void* data, std::int32_t count,
                                       std::int32_t separatorWidth, std::int32_t lineBreaks) {
  // count is the number of 4-byte values, not of bytes. They are read byte by byte, so data needs
  // no alignment.
  return writeArray(indent, data, count, 4, separatorWidth, lineBreaks);
}

Status THexFileStream::WriteBlock(std::int32_t indent, const void* data, std::int32_t size,
                                  std::int32_t groupSize, std::int32_t groupsPerLine) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  const std::size_t total = bytes == nullptr ? 0 : nonNegative(size);
  // Sizes below 1 become 1, so the divisions below never divide by zero.
  const std::size_t group = groupSize < 1 ? 1 : static_cast<std::size_t>(groupSize);
  const std::size_t groups = groupsPerLine < 1 ? 1 : static_cast<std::size_t>(groupsPerLine);
  const std::size_t perLine = group * groups;
  // 70 bytes in groups of 4, 8 to a line, make 32 bytes per line: 2 full lines and a rest of 6,
  // written as one group, a TAB and 2 single bytes.
  const std::size_t fullLines = total / perLine;
  const std::size_t rest = total % perLine;

  const std::uint8_t* next = bytes;
  for (std::size_t line = 0; line < fullLines; ++line) {
    beginText(indent);
    for (std::size_t g = 0; g < groups; ++g) {
      appendHex(next, group);
      text_.append('\t');
      next += group;
    }
    appendNewLines(1);
    // Each full line is passed on by itself. A failure ends the block at once, and lines already
    // passed on are not taken back.
    if (const Status status = flushText(); status != StatusOk) {
      return status;
    }
  }
  // This line is written even when nothing is left over: 64 bytes in the same layout give 2 full
  // lines and then one with the indent alone. An empty block gives just that last line.
  beginText(indent);
  for (std::size_t g = 0; g < rest / group; ++g) {
    appendHex(next, group);
    text_.append('\t');
    next += group;
  }
  appendHex(next, rest % group);
  appendNewLines(1);
  return flushText();
}

// Replaces round brackets so that a name cannot end a comment delimited by them early: "Rome
// (old)" becomes "Rome [old]". The length stays the same, and other delimiters are not touched.
std::string CommentSafe(std::string_view name) {
  std::string safe(name);
  std::replace(safe.begin(), safe.end(), '(', '[');
  std::replace(safe.begin(), safe.end(), ')', ']');
  return safe;
}

}  // namespace kestrion::hexfile
