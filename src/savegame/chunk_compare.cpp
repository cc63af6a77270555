#include "savegame/chunk_compare.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "foundation/cp1252.h"
#include "foundation/errors.h"
#include "foundation/language.h"
#include "foundation/large_memory.h"
#include "savegame/document.h"
#include "savegame/fixed_chunks.h"

namespace kestrion::savegame {

using namespace foundation::literals;

namespace {

// Equal stretches are skipped a block at a time; only blocks that differ are
// counted byte by byte.
constexpr std::size_t BlockSize = 4096;

struct Span {
  const std::uint8_t* data;
  std::size_t size;
};

Span chunkSpan(const ChunkImage& image, int chunk) {
  const auto k = static_cast<std::size_t>(chunk);
  const std::size_t size = image.bytes.size();
  const auto begin = std::min(static_cast<std::size_t>(image.offsets[k]), size);
  const std::size_t end = chunk + 1 < ChunkCount
                              ? std::min(static_cast<std::size_t>(image.offsets[k + 1]), size)
                              : size;
  return {image.bytes.data() + begin, end > begin ? end - begin : 0};
}

// Differing positions over n bytes, and the first of them (n when none).
std::size_t countDifferences(const std::uint8_t* a, const std::uint8_t* b, std::size_t n,
                             std::size_t& first) {
  first = n;
  std::size_t count = 0;
  for (std::size_t block = 0; block < n; block += BlockSize) {
    const std::size_t length = std::min(BlockSize, n - block);
    if (std::memcmp(a + block, b + block, length) == 0) {
      continue;
    }
    for (std::size_t i = block; i < block + length; ++i) {
      if (a[i] != b[i]) {
        if (count == 0) {
          first = i;
        }
        ++count;
      }
    }
  }
  return count;
}

// Differences of one chunk as they are counted.
struct Tally {
  std::size_t count = 0;
  std::size_t first = 0;
  bool any = false;
};

void tallyBlock(Tally& tally, const std::uint8_t* a, const std::uint8_t* b, std::size_t n,
                std::size_t at) {
  std::size_t first = 0;
  const std::size_t count = countDifferences(a, b, n, first);
  if (count > 0 && !tally.any) {
    tally.any = true;
    tally.first = at + first;
  }
  tally.count += count;
}

// Takes what a document writes (sequentially, as TLoM::SaveCopyToStream does) and
// compares it with an image as it arrives. The positions of the written
// chunks come from SaveCopyToStream, which stores each tag's position in offsets
// before it writes the tag.
class ComparingStream : public foundation::TStream {
 public:
  ComparingStream(const ChunkImage& other, const ChunkOffsets& offsets)
      : other_(other), offsets_(offsets) {}

  std::size_t read(void* /*buffer*/, std::size_t /*count*/) override { return 0; }

  std::size_t write(const void* buffer, std::size_t count) override {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
      const int chunk = chunkAt(position_);
      const auto k = static_cast<std::size_t>(chunk);
      // This side's chunk ends where the next tag will be written, which is
      // not known yet: a write never crosses a tag, since the tag is written
      // by a call of its own.
      const std::size_t relative = position_ - static_cast<std::size_t>(offsets_[k]);
      const Span span = chunkSpan(other_, chunk);
      const std::size_t take = count - done;
      const std::size_t common = relative < span.size ? std::min(take, span.size - relative) : 0;
      if (common > 0) {
        tallyBlock(tallies_[k], bytes + done, span.data + relative, common, relative);
      }
      lengths_[k] = std::max(lengths_[k], relative + take);
      position_ += take;
      done += take;
    }
    return count;
  }

  std::int64_t seek(std::int64_t offset, foundation::SeekOrigin origin) override {
    // The end is the position: nothing is written past it.
    const std::int64_t base =
        origin == foundation::SeekOrigin::Begin ? 0 : static_cast<std::int64_t>(position_);
    const std::int64_t target = foundation::seekTarget(base, offset);
    if (target != static_cast<std::int64_t>(position_)) {
      // The writers of the record classes only ever append.
      throw foundation::EStreamError("Stream-Positionierungsfehler"_tr);
    }
    return target;
  }

  void setSize(std::int64_t /*size*/) override {}

  /// The differences, with offsets in the written bytes (ownOffsets) or in
  /// the other image's.
  std::vector<ChunkDifference> differences(bool ownOffsets) const {
    std::vector<ChunkDifference> result;
    for (int chunk = 0; chunk < ChunkCount; ++chunk) {
      const auto k = static_cast<std::size_t>(chunk);
      const std::size_t other = chunkSpan(other_, chunk).size;
      const std::size_t own = lengths_[k];
      const std::size_t common = std::min(own, other);
      const std::size_t extra = std::max(own, other) - common;
      const Tally& tally = tallies_[k];
      if (tally.count == 0 && extra == 0) {
        continue;
      }
      const std::size_t first = tally.any ? tally.first : common;
      // The first difference lies at the same place of the chunk on both sides.
      const std::int64_t start = ownOffsets ? offsets_[k] : other_.offsets[k];
      result.push_back({chunk, static_cast<std::int64_t>(tally.count + extra),
                        start + static_cast<std::int64_t>(first)});
    }
    return result;
  }

 private:
  int chunkAt(std::size_t position) const {
    int chunk = 0;
    for (int k = 1; k < ChunkCount; ++k) {
      const auto offset = offsets_[static_cast<std::size_t>(k)];
      if (offset > 0 && static_cast<std::size_t>(offset) <= position) {
        chunk = k;
      }
    }
    return chunk;
  }

  const ChunkImage& other_;
  const ChunkOffsets& offsets_;
  std::size_t position_ = 0;
  std::array<Tally, ChunkCount> tallies_{};
  std::array<std::size_t, ChunkCount> lengths_{};
};

}  // namespace

ChunkImage WriteChunkImage(TLoM& document) {
  using namespace foundation::literals;
  ChunkImage image;
  // The document's bytes are about as many as it was read from: room for
  // them up front, so the image is not copied while it grows.
  const ChunkOffsets& read = document.Offsets();
  const std::int64_t expected =
      static_cast<std::int64_t>(read[ChunkAlarm]) + TagSize + document.Alrm().DataSize();
  foundation::Bytes bytes;
  if (read[ChunkAlarm] > 0 && expected > 0) {
    foundation::ReserveLarge(bytes, static_cast<std::size_t>(expected));
  }
  foundation::MemoryStream stream(std::move(bytes));
  if (document.SaveCopyToStream(stream, &image.offsets) != StatusOk) {
    throw foundation::Exception("Speichern mißlungen"_tr);
  }
  image.bytes = stream.takeBytes();
  return image;
}

std::vector<ChunkDifference> CompareChunks(const ChunkImage& a, const ChunkImage& b) {
  std::vector<ChunkDifference> differences;
  for (int chunk = 0; chunk < ChunkCount; ++chunk) {
    const Span spanA = chunkSpan(a, chunk);
    const Span spanB = chunkSpan(b, chunk);
    const std::size_t common = std::min(spanA.size, spanB.size);
    std::size_t first = 0;
    std::size_t count = countDifferences(spanA.data, spanB.data, common, first);
    const std::size_t extra = std::max(spanA.size, spanB.size) - common;
    if (count == 0 && extra == 0) {
      continue;
    }
    count += extra;
    const auto start = static_cast<std::int64_t>(spanA.data - a.bytes.data());
    differences.push_back(
        {chunk, static_cast<std::int64_t>(count), start + static_cast<std::int64_t>(first)});
  }
  return differences;
}

}  // namespace kestrion::savegame

namespace kestrion::savegame {

namespace {

std::vector<ChunkDifference> compareWritten(TLoM& written, const ChunkImage& image,
                                            bool writtenIsFirst) {
  using namespace foundation::literals;
  ChunkOffsets offsets{};
  ComparingStream stream(image, offsets);
  if (written.SaveCopyToStream(stream, &offsets) != StatusOk) {
    throw foundation::Exception("Speichern mißlungen"_tr);
  }
  return stream.differences(writtenIsFirst);
}

}  // namespace

std::vector<ChunkDifference> CompareChunks(TLoM& a, const ChunkImage& b) {
  return compareWritten(a, b, true);
}

std::vector<ChunkDifference> CompareChunks(const ChunkImage& a, TLoM& b) {
  return compareWritten(b, a, false);
}

}  // namespace kestrion::savegame
