#include "hexfile/hex_convert.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "foundation/cp1252.h"
#include "foundation/file_stream.h"
#include "foundation/language.h"
#include "foundation/large_memory.h"
#include "foundation/side_threads.h"
#include "foundation/speed_switches.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kestrion::hexfile {

using namespace foundation::literals;

namespace {

constexpr std::uint8_t NoDigit = 0xFF;

// Value of every hex digit character, NoDigit for any other byte.
constexpr std::array<std::uint8_t, 256> DigitValues = [] {
  std::array<std::uint8_t, 256> table{};
  for (auto& entry : table) {
    entry = NoDigit;
  }
  for (int c = '0'; c <= '9'; ++c) {
    table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - '0');
  }
  for (int c = 'A'; c <= 'F'; ++c) {
    table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'A' + 10);
    table[static_cast<std::size_t>(c - 'A' + 'a')] = static_cast<std::uint8_t>(c - 'A' + 10);
  }
  return table;
}();

constexpr char UpperDigits[] = "0123456789ABCDEF";

// What the character at the start of a token is. Hex digits are their own
// value (0..15).
constexpr std::uint8_t ClassSpace = 16;
constexpr std::uint8_t ClassOpen = 17;
constexpr std::uint8_t ClassOther = 18;

// round(part / whole * 100), halves to the even neighbour, computed exactly.
std::uint8_t percentOf(std::uint64_t part, std::uint64_t whole) {
  if (whole == 0) {
    return 100;
  }
  const std::uint64_t scaled = part * 100;
  std::uint64_t quotient = scaled / whole;
  const std::uint64_t twice = (scaled % whole) * 2;
  if (twice > whole || (twice == whole && (quotient & 1) != 0)) {
    ++quotient;
  }
  return static_cast<std::uint8_t>(quotient > 100 ? 100 : quotient);
}

// The 0-based index of the innermost comment still open at the end of the
// text, for a comment opened at start that never closes. Scanning backwards,
// every closing delimiter hides the nearest opening one before it; the first
// opening delimiter not hidden is the innermost open one. The opening
// delimiter is tested first, as in the forward scan, so equal delimiters
// behave alike.
std::size_t innermostOpen(const unsigned char* text, std::size_t start, std::size_t length,
                          unsigned char open, unsigned char close) {
  std::size_t closes = 0;
  for (std::size_t i = length; i-- > start;) {
    if (text[i] == open) {
      if (closes == 0) {
        return i;
      }
      --closes;
    } else if (text[i] == close) {
      ++closes;
    }
  }
  return start;
}

}  // namespace

std::string ByteToHex(std::uint8_t value) {
  return std::string{UpperDigits[value >> 4], UpperDigits[value & 0x0F]};
}

namespace {

// A text at least this long is converted in two halves side by side.
constexpr std::size_t TwoHalvesFrom = std::size_t{4} << 20;

// Two characters as one little-endian index of PairValues.
std::uint16_t pairAt(const unsigned char* chars) {
  return static_cast<std::uint16_t>(chars[0] | (chars[1] << 8));
}

// The byte two hex digits stand for, indexed by pairAt; NoPair where either
// character is no hex digit.
constexpr std::uint16_t NoPair = 0x100;
const std::array<std::uint16_t, 65536>& pairValues() {
  static const auto table = [] {
    std::array<std::uint16_t, 65536> values{};
    for (std::size_t pair = 0; pair < values.size(); ++pair) {
      const std::uint8_t high = DigitValues[pair & 0xFF];
      const std::uint8_t low = DigitValues[pair >> 8];
      values[pair] = high == NoDigit || low == NoDigit
                         ? NoPair
                         : static_cast<std::uint16_t>((high << 4) | low);
    }
    return values;
  }();
  return table;
}

// Runs of bytes, the white space between them and plain comments, 32
// characters at a time where the processor has AVX2; elsewhere, and for
// whatever these windows leave, the token steps below do it all.
//
// Each window of 32 characters is read up to its first character that is
// neither a hex digit nor white space. Digits pair up in the order they come,
// across windows: the first digit of each pair lies after an even number of
// digits. Every run of digits must be of even length, which holds when each
// run begins after an even number of digits and the count is even at the
// other character where the window stops and wherever a run ends. The bytes
// of the pairs are gathered eight lanes at a time by a table of shuffles. A
// comment at the stop is skipped when it closes before any other opening
// delimiter or zero byte; anything else there is left to the token steps.
// Where a window breaks the rule, the conversion goes back to the start of
// the run it is in (the last place between tokens, with its bytes and
// tokens) and leaves the rest to the token steps, which find the error.

// Where the windows stand: the index of the next character, the place for the
// next byte and the token clock.
struct BlockRun {
  std::size_t i = 0;
  std::uint8_t* out = nullptr;
  std::uint32_t untilReport = 0;
};

// Converts windows from run.i on while they lie well before stop and the
// token clock has more left than a window takes; run ends between two tokens.
using BlockConverter = void (*)(const unsigned char* chars, std::size_t stop, unsigned char open,
                                unsigned char close, BlockRun& run);

#if defined(__x86_64__)

// Characters in a window; bit n of a window's masks stands for lane n.
constexpr unsigned WindowSize = 32;
// Windows read and write at most this far: 33 characters, and 4 bytes plus
// an 8-byte store behind the 12 bytes of the first 24 lanes, i.e. 20 bytes
// for at least 40 characters, with one byte of a pair begun in the window
// before. Every caller's room for bytes holds half of its characters up to
// stop.
constexpr std::size_t BlockReach = 64;
// Tokens a window yields at most: 16 bytes and a comment. The token clock
// must have more left.
constexpr std::uint32_t BlockTokens = 17;

// For each 8-bit mask, the indexes of its set bits in order (the lanes a
// shuffle gathers), the rest 0x80 (a zero byte).
constexpr std::array<std::uint64_t, 256> GatherIndexes = [] {
  std::array<std::uint64_t, 256> table{};
  for (std::size_t mask = 0; mask < table.size(); ++mask) {
    std::uint64_t indexes = 0x8080808080808080U;
    unsigned slot = 0;
    for (unsigned lane = 0; lane < 8; ++lane) {
      if ((mask >> lane & 1) != 0) {
        indexes &= ~(std::uint64_t{0xFF} << (8 * slot));
        indexes |= std::uint64_t{lane} << (8 * slot);
        ++slot;
      }
    }
    table[mask] = indexes;
  }
  return table;
}();

// The character classes of a window.
struct WindowClasses {
  __m256i digit;   // hex digits
  __m256i letter;  // hex digits "A"-"F" and "a"-"f"
};

__attribute__((target("avx2,popcnt"))) inline WindowClasses classify(__m256i window) {
  // Signed comparisons: characters from 0x80 on are negative and no digit.
  const __m256i decimal = _mm256_and_si256(_mm256_cmpgt_epi8(window, _mm256_set1_epi8('0' - 1)),
                                           _mm256_cmpgt_epi8(_mm256_set1_epi8('9' + 1), window));
  const __m256i lower = _mm256_or_si256(window, _mm256_set1_epi8(0x20));
  const __m256i letter = _mm256_and_si256(_mm256_cmpgt_epi8(lower, _mm256_set1_epi8('a' - 1)),
                                          _mm256_cmpgt_epi8(_mm256_set1_epi8('f' + 1), lower));
  return {_mm256_or_si256(decimal, letter), letter};
}

// The white space among a window's characters.
__attribute__((target("avx2,popcnt"))) inline std::uint32_t spacesOf(__m256i window) {
  const __m256i space =
      _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(window, _mm256_set1_epi8(' ')),
                                      _mm256_cmpeq_epi8(window, _mm256_set1_epi8('\t'))),
                      _mm256_or_si256(_mm256_cmpeq_epi8(window, _mm256_set1_epi8('\n')),
                                      _mm256_cmpeq_epi8(window, _mm256_set1_epi8('\r'))));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(space));
}

// The value of each lane that holds a hex digit.
__attribute__((target("avx2,popcnt"))) inline __m256i nibblesOf(__m256i window) {
  return _mm256_add_epi8(_mm256_and_si256(window, _mm256_set1_epi8(0x0F)),
                         _mm256_and_si256(classify(window).letter, _mm256_set1_epi8(9)));
}

// Stores the first eight lanes of pairs that lanes marks at to, and moves to
// on behind them; the eight bytes from to on may be overwritten.
__attribute__((target("avx2,popcnt"))) inline void gatherPairs(std::uint8_t*& to, __m128i pairs,
                                                               std::uint32_t lanes) {
  const __m128i indexes = _mm_cvtsi64_si128(static_cast<long long>(GatherIndexes[lanes]));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_shuffle_epi8(pairs, indexes));
  to += __builtin_popcount(lanes);
}

// Stores the bytes of the pairs whose first digits firstDigits marks (each
// digit's value beside the next character's) at to; the eight bytes behind
// them may be overwritten.
__attribute__((target("avx2,popcnt"))) inline void storePairs(const unsigned char* at,
                                                              std::uint32_t firstDigits,
                                                              std::uint8_t* to) {
  const __m256i window = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
  const __m256i pairs = _mm256_or_si256(_mm256_slli_epi16(nibblesOf(window), 4), nibblesOf(after));
  const __m128i low = _mm256_castsi256_si128(pairs);
  const __m128i high = _mm256_extracti128_si256(pairs, 1);
  gatherPairs(to, low, firstDigits & 0xFF);
  gatherPairs(to, _mm_srli_si128(low, 8), firstDigits >> 8 & 0xFF);
  gatherPairs(to, high, firstDigits >> 16 & 0xFF);
  gatherPairs(to, _mm_srli_si128(high, 8), firstDigits >> 24);
}

// The opening and closing delimiters and zero bytes among a window's
// characters.
__attribute__((target("avx2,popcnt"))) inline std::uint32_t commentEnds(const unsigned char* at,
                                                                        unsigned char open,
                                                                        unsigned char close) {
  const __m256i inside = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(
      _mm256_or_si256(_mm256_cmpeq_epi8(inside, _mm256_set1_epi8(static_cast<char>(open))),
                      _mm256_cmpeq_epi8(inside, _mm256_set1_epi8(static_cast<char>(close)))),
      _mm256_cmpeq_epi8(inside, _mm256_setzero_si256()))));
}

// Lanes below the given one (0..WindowSize).
constexpr std::uint32_t lanesBelow(unsigned lane) {
  return lane >= WindowSize ? ~std::uint32_t{0} : (std::uint32_t{1} << lane) - 1;
}

__attribute__((target("avx2,popcnt"))) void convertBlocksAvx2(const unsigned char* chars,
                                                              std::size_t stop, unsigned char open,
                                                              unsigned char close, BlockRun& run) {
  std::size_t i = run.i;
  std::uint8_t* to = run.out;
  std::uint32_t tokensLeft = run.untilReport;
  // The last place between two tokens, where the token steps may go on.
  BlockRun safe = run;
  std::uint32_t oddDigits = 0;  // 1: a pair's first digit was the last one
  std::uint32_t inRun = 0;      // 1: the window before ended with a digit
  while (i + BlockReach <= stop && tokensLeft > BlockTokens) {
    const __m256i window = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chars + i));
    const auto digits = static_cast<std::uint32_t>(_mm256_movemask_epi8(classify(window).digit));

    // The lanes taken: those before the first other character.
    const std::uint32_t other = ~(digits | spacesOf(window));
    const auto stopLane = static_cast<unsigned>(std::countr_zero(other));
    const std::uint32_t digitsTaken = digits & lanesBelow(stopLane);
    // Bit n: an odd number of digits up to lane n; then before lane n.
    std::uint32_t odd = digitsTaken;
    for (unsigned shift = 1; shift < WindowSize; shift *= 2) {
      odd ^= odd << shift;
    }
    const std::uint32_t oddBehind = odd >> (WindowSize - 1) ^ oddDigits;
    odd = (odd ^ (0U - oddDigits)) << 1 | oddDigits;
    const std::uint32_t starts = digitsTaken & ~(digitsTaken << 1 | inRun);
    const std::uint32_t firstDigits = digitsTaken & ~odd;
    const std::uint32_t lastDigit = digitsTaken >> (WindowSize - 1);
    const std::uint32_t oddAtEnd = stopLane == WindowSize ? oddBehind : odd >> stopLane & 1;
    // A run begun after an odd number of digits, or an odd number where the
    // digits end: the run before was odd.
    if ((starts & odd) != 0 || (oddAtEnd != 0 && lastDigit == 0)) {
      break;
    }

    storePairs(chars + i, firstDigits, to);
    std::uint8_t* const before = to;
    const auto bytes = static_cast<std::uint32_t>(std::popcount(firstDigits));
    to += bytes;
    const std::uint32_t tokensBefore = tokensLeft;
    tokensLeft -= bytes;

    if (stopLane == WindowSize) {
      // A run that goes on behind the window: the place between tokens is
      // its start, if it began in this window.
      const unsigned runStart =
          lastDigit == 0 ? WindowSize
                         : WindowSize - 1 - static_cast<unsigned>(std::countl_zero(starts | 1));
      const auto bytesBefore =
          static_cast<std::uint32_t>(std::popcount(firstDigits & lanesBelow(runStart)));
      if (lastDigit == 0 || starts != 0) {
        safe = {i + runStart, before + bytesBefore, tokensBefore - bytesBefore};
      }
      oddDigits = oddAtEnd;
      inRun = lastDigit;
      i += WindowSize;
      continue;
    }
    // The window stops at another character, between two tokens.
    i += stopLane;
    oddDigits = 0;
    inRun = 0;
    safe = {i, to, tokensLeft};
    if (chars[i] != open) {
      break;  // an error for the token steps
    }
    // A comment closing before any opening delimiter or zero byte in it.
    std::size_t at = i + 1;
    std::uint32_t ends = 0;
    while (at + WindowSize <= stop && (ends = commentEnds(chars + at, open, close)) == 0) {
      at += WindowSize;
    }
    if (ends == 0) {
      break;
    }
    at += static_cast<std::size_t>(std::countr_zero(ends));
    if (chars[at] != close) {
      break;  // nested, or a zero byte in it: the token steps judge it
    }
    i = at + 1;
    --tokensLeft;
    safe = {i, to, tokensLeft};
  }
  run = safe;
}

// The converter of a width; null where the processor lacks its instructions.
BlockConverter converterOf(BlockWidth width) {
  if (width == BlockWidth::Lanes32 && __builtin_cpu_supports("avx2") &&
      __builtin_cpu_supports("popcnt")) {
    return &convertBlocksAvx2;
  }
  return nullptr;
}

#else

BlockConverter converterOf(BlockWidth /*width*/) {
  return nullptr;
}

#endif

// The width the conversions take: AVX2 where the processor has it and
// KESTRION_OFF does not name "avx2", or the one a test chose.
std::atomic<BlockWidth>& chosenBlockWidth() {
  static std::atomic<BlockWidth> chosen =
      converterOf(BlockWidth::Lanes32) != nullptr && !foundation::TechniqueOff("avx2")
          ? BlockWidth::Lanes32
          : BlockWidth::None;
  return chosen;
}

BlockConverter blockConverter() {
  return converterOf(chosenBlockWidth().load(std::memory_order_relaxed));
}

// Where a stretch of the conversion ended.
struct Stretch {
  std::size_t end = 0;          // 0-based index behind the last token
  std::uint8_t* out = nullptr;  // behind the last byte written
  std::int32_t code = StatusOk;
  std::int64_t position = 0;
  bool zeroInComment = false;  // a zero byte was skipped inside a comment
};

// Progress is reported after the 501st token (byte or comment) and after
// every further 501st. A clock counts down to the next report across the
// stretches of one conversion.
constexpr std::uint32_t ReportEvery = 501;
struct TokenClock {
  std::uint32_t untilReport = ReportEvery;
};

// Converts the text from the 0-based index begin, at the top level (no
// comment open), until the tokens reach stop or an error; a token that begins
// before stop is taken whole, so the stretch may end beyond stop. Bytes go to
// out. reportDue is called behind every token the clock says is due, with the
// index behind it; false cancels (code StatusCancelled).
class Converter {
 public:
  Converter(std::string_view text, char openDelimiter, char closeDelimiter)
      : chars_(reinterpret_cast<const unsigned char*>(text.data())),
        length_(text.size()),
        open_(static_cast<unsigned char>(openDelimiter)),
        close_(static_cast<unsigned char>(closeDelimiter)) {
    // White space is skipped before a token is looked at, so a delimiter that
    // is white space stays white space; the opening delimiter is tested before
    // the digits, so a delimiter that is a hex digit opens comments.
    for (std::size_t c = 0; c < 256; ++c) {
      classes_[c] = DigitValues[c] == NoDigit ? ClassOther : DigitValues[c];
    }
    classes_[open_] = ClassOpen;
    for (unsigned char space : {' ', '\t', '\n', '\r'}) {
      classes_[space] = ClassSpace;
    }
    // Runs of digit pairs take a faster way unless the opening delimiter is
    // itself a digit.
    pairs_ = DigitValues[open_] == NoDigit ? &pairValues() : nullptr;
    blocks_ = plainDelimiters() ? blockConverter() : nullptr;
  }

  std::size_t length() const { return length_; }
  // Points the converter at another text (the piece of a file in memory).
  void setText(const unsigned char* chars, std::size_t length) {
    chars_ = chars;
    length_ = length;
  }
  // Both delimiters apart from white space and digits: a line break then
  // always lies between two tokens at the top level, or inside a comment.
  bool plainDelimiters() const {
    return classes_[open_] == ClassOpen && classes_[close_] == ClassOther;
  }
  const unsigned char* chars() const { return chars_; }

  template <class ReportDue>
  Stretch run(std::size_t begin, std::size_t stop, std::uint8_t* out, TokenClock& clock,
              ReportDue&& reportDue) const {
    // Everything the loops read is copied first: a byte written to out may
    // alias any member, which would otherwise be read again after each write.
    const unsigned char* const chars = chars_;
    const std::size_t length = length_;
    const std::uint8_t* const classes = classes_.data();
    const std::array<std::uint16_t, 65536>* const pairTable = pairs_;
    const unsigned char open = open_;
    const unsigned char close = close_;
    const BlockConverter blocks = blocks_;
    std::size_t i = begin;
    // Counted here, where it stays in a register; the clock takes it back on
    // the way out.
    std::uint32_t untilReport = clock.untilReport;
    auto tokenDone = [&](std::size_t behind) {
      if (--untilReport != 0) {
        return true;
      }
      untilReport = ReportEvery;
      return static_cast<bool>(reportDue(behind));
    };
    Stretch result;
    auto fail = [&](std::int32_t code, std::int64_t position) {
      clock.untilReport = untilReport;
      result.end = i;
      result.out = out;
      result.code = code;
      result.position = position;
      return result;
    };
    for (;;) {
      if (blocks != nullptr) {
        BlockRun windows{i, out, untilReport};
        blocks(chars, stop, open, close, windows);
        i = windows.i;
        out = windows.out;
        untilReport = windows.untilReport;
      }
      std::uint8_t kind = ClassSpace;
      while (i < stop && (kind = classes[chars[i]]) == ClassSpace) {
        ++i;
      }
      if (i >= stop) {
        break;
      }
      if (kind < 16) {
        // A run of bytes side by side ("00010203"), the bulk of every text.
        for (;;) {
          if (pairTable != nullptr) {
            // Whole pairs at once; anything else is left to the steps below.
            const std::size_t last = length - 1;
            std::uint16_t value = 0;
            while (i < last && (value = (*pairTable)[pairAt(chars + i)]) != NoPair) {
              *out++ = static_cast<std::uint8_t>(value);
              i += 2;
              if (!tokenDone(i)) {
                return fail(StatusCancelled, 0);
              }
            }
            if (i >= length || (kind = classes[chars[i]]) >= 16) {
              break;
            }
          }
          if (i + 1 >= length) {
            return fail(HexSecondDigitMissing, static_cast<std::int64_t>(i) + 1);
          }
          const std::uint8_t low = DigitValues[chars[i + 1]];
          if (low == NoDigit) {
            return fail(HexSecondDigitMissing, static_cast<std::int64_t>(i) + 2);
          }
          *out++ = static_cast<std::uint8_t>((kind << 4) | low);
          i += 2;
          if (!tokenDone(i)) {
            return fail(StatusCancelled, 0);
          }
          if (i >= length || (kind = classes[chars[i]]) >= 16) {
            break;
          }
        }
        continue;
      }
      if (kind == ClassOpen) {
        // Nested comments are skipped with a depth counter: the text decides
        // the depth, and a deep text must not exhaust the call stack.
        const std::size_t start = i;
        std::size_t depth = 1;
        ++i;
        while (i < length) {
          const unsigned char c = chars[i++];
          if (c == open) {
            ++depth;
          } else if (c == close && --depth == 0) {
            break;
          } else if (c == 0) {
            result.zeroInComment = true;
          }
        }
        if (depth != 0) {
          return fail(
              HexCommentNotClosed,
              static_cast<std::int64_t>(innermostOpen(chars, start, length, open, close)) + 1);
        }
        if (!tokenDone(i)) {
          return fail(StatusCancelled, 0);
        }
      } else if (i + 1 >= length) {
        return fail(HexSecondDigitMissing, static_cast<std::int64_t>(i) + 1);
      } else {
        return fail(HexNoHexDigit, static_cast<std::int64_t>(i) + 1);
      }
    }
    clock.untilReport = untilReport;
    result.end = i;
    result.out = out;
    return result;
  }

 private:
  const unsigned char* chars_;
  std::size_t length_;
  unsigned char open_;
  unsigned char close_;
  std::array<std::uint8_t, 256> classes_{};
  const std::array<std::uint16_t, 65536>* pairs_ = nullptr;
  BlockConverter blocks_ = nullptr;
};

// Reports the share of the text converted by the calling thread (the tokens
// behind index, plus what the other half has done), never less than reported
// before (a piece of a file may be converted again). False: cancelled.
class ProgressShare {
 public:
  ProgressShare(foundation::IProgress* progress, std::size_t length)
      : progress_(progress), length_(length) {}
  bool operator()(std::size_t behind, std::size_t elsewhere = 0) {
    return report(behind + elsewhere + 1);
  }
  bool report(std::size_t done) {
    highest_ = std::max(highest_, percentOf(done, length_));
    return progress_ == nullptr || !progress_->SetProgress(highest_);
  }

 private:
  foundation::IProgress* progress_;
  std::size_t length_;
  std::uint8_t highest_ = 0;
};

// The second half of a long text, converted by a thread of its own from a line
// start on, as if no comment were open there. The first half tells afterwards
// whether that holds; if not, the second half's work is dropped.
// job(reportDue) converts the half and gives its stretch; reportDue is called
// behind every 501st token with the index behind it and returns false to stop.
template <class Job>
class SecondHalf {
 public:
  SecondHalf(std::size_t begin, Job job) : begin_(begin), job_(std::move(job)) {
    thread_ = std::thread([this] { work(); });
  }
  ~SecondHalf() { stop(); }
  SecondHalf(const SecondHalf&) = delete;
  SecondHalf& operator=(const SecondHalf&) = delete;

  // Characters of the second half converted so far.
  std::size_t done() const { return done_.load(std::memory_order_relaxed); }
  // Waits up to the time given; true once the half is converted.
  bool waitFor(std::chrono::milliseconds time) {
    std::unique_lock lock(mutex_);
    return finishedSignal_.wait_for(lock, time, [this] { return finished_; });
  }
  // Stops the thread (its result is dropped) and waits for it.
  void stop() {
    if (thread_.joinable()) {
      stopping_.store(true, std::memory_order_relaxed);
      thread_.join();
    }
  }
  // After a finished wait: the outcome.
  const Stretch& result() {
    stop();
    return result_;
  }

 private:
  void work() {
    result_ = job_([this](std::size_t behind) {
      done_.store(behind - begin_, std::memory_order_relaxed);
      return !stopping_.load(std::memory_order_relaxed);
    });
    const std::lock_guard lock(mutex_);
    finished_ = true;
    finishedSignal_.notify_all();
  }

  std::size_t begin_;
  Job job_;
  Stretch result_;
  std::atomic<std::size_t> done_{0};
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable finishedSignal_;
  bool finished_ = false;
  std::thread thread_;
};

// Starts the second half's thread in half; false when no thread is to be had
// (the text is then converted in one piece).
template <class Job>
bool startSecondHalf(std::optional<SecondHalf<Job>>& half, std::size_t begin, Job job) {
  if (!foundation::SideThreadsOn()) {
    return false;
  }
  try {
    half.emplace(begin, std::move(job));
    return true;
  } catch (const std::system_error&) {
    half.reset();
    return false;
  }
}

// Waits for the second half, reporting the share of both halves every 20 ms.
// Gives the second half's stretch; Cancel stops the half (code
// StatusCancelled).
template <class Job>
Stretch joinSecondHalf(SecondHalf<Job>& half, ProgressShare& share, std::size_t middle) {
  while (!half.waitFor(std::chrono::milliseconds(20))) {
    if (!share.report(middle + half.done())) {
      half.stop();
      return Stretch{0, nullptr, StatusCancelled, 0};
    }
  }
  return half.result();
}

// The line start nearest the middle of a long text, where the second half
// begins; 0 when the text should be converted in one piece.
std::size_t secondHalfBegin(const Converter& converter) {
  const std::size_t length = converter.length();
  if (length < TwoHalvesFrom || !converter.plainDelimiters()) {
    return 0;
  }
  const auto* chars = converter.chars();
  const auto* lineBreak =
      static_cast<const unsigned char*>(std::memchr(chars + length / 2, '\n', length - length / 2));
  if (lineBreak == nullptr || static_cast<std::size_t>(lineBreak - chars) + 1 >= length) {
    return 0;
  }
  return static_cast<std::size_t>(lineBreak - chars) + 1;
}

}  // namespace

std::vector<BlockWidth> AvailableBlockWidths() {
  std::vector<BlockWidth> widths{BlockWidth::None};
  if (converterOf(BlockWidth::Lanes32) != nullptr) {
    widths.push_back(BlockWidth::Lanes32);
  }
  return widths;
}

BlockWidth UseBlockWidth(BlockWidth width) {
  return chosenBlockWidth().exchange(width, std::memory_order_relaxed);
}

void HexTextToBinary(std::string_view text, char openDelimiter, char closeDelimiter,
                     foundation::Bytes& image, foundation::IProgress* progress, std::int32_t& code,
                     std::int64_t& position) {
  // A text an editor saved as UTF-8 may begin with a byte-order mark. It is
  // skipped; a place is counted in the whole text.
  if (text.starts_with(ByteOrderMark)) {
    HexTextToBinary(text.substr(ByteOrderMark.size()), openDelimiter, closeDelimiter, image,
                    progress, code, position);
    if (code != StatusOk && position > 0) {
      position += static_cast<std::int64_t>(ByteOrderMark.size());
    }
    return;
  }
  const Converter converter(text, openDelimiter, closeDelimiter);
  const std::size_t length = text.size();

  image.clear();
  foundation::ReserveLarge(image, length / 2);
  image.resize(length / 2);

  auto finish = [&](const Stretch& stretch) {
    if (stretch.code != StatusOk) {
      image.clear();
      image.shrink_to_fit();
      code = stretch.code;
      position = stretch.position;
      return;
    }
    image.resize(static_cast<std::size_t>(stretch.out - image.data()));
    foundation::GiveBackUnused(image);
    code = StatusOk;
    position = 0;
  };

  ProgressShare counter(progress, length);
  TokenClock clock;
  const std::size_t middle = secondHalfBegin(converter);
  // The first half yields at most middle / 2 bytes; the second half's go
  // behind them and move down once both are done.
  auto secondJob = [&converter, middle, out = image.data() + middle / 2](auto&& reportDue) {
    TokenClock secondClock;
    return converter.run(middle, converter.length(), out, secondClock, reportDue);
  };
  std::optional<SecondHalf<decltype(secondJob)>> second;
  if (middle == 0 || !startSecondHalf(second, middle, secondJob)) {
    finish(converter.run(0, length, image.data(), clock,
                         [&](std::size_t behind) { return counter(behind); }));
    return;
  }

  Stretch first = converter.run(0, middle, image.data(), clock, [&](std::size_t behind) {
    return counter(behind, second->done());
  });
  if (first.code != StatusOk || first.end != middle) {
    // An error in the first half, or a comment reaching into the second: the
    // second half's start was no top-level line start. The first half goes on
    // alone.
    second->stop();
    if (first.code == StatusOk) {
      first = converter.run(first.end, length, first.out, clock,
                            [&](std::size_t behind) { return counter(behind); });
    }
    finish(first);
    return;
  }
  Stretch rest = joinSecondHalf(*second, counter, middle);
  if (rest.code == StatusOk) {
    // The second half's bytes move down behind the first half's.
    const std::uint8_t* secondOut = image.data() + middle / 2;
    const auto count = static_cast<std::size_t>(rest.out - secondOut);
    std::memmove(first.out, secondOut, count);
    rest.out = first.out + count;
  }
  finish(rest);
}

namespace {

// The piece of a file read and converted at a time, and the longest a piece
// grows to hold a line or a comment whole.
constexpr std::size_t PieceSize = std::size_t{256} * 1024;
constexpr std::size_t LongestPiece = std::size_t{16} << 20;

// A stretch of a hex text file, from a line start at the top level on,
// read a piece at a time and converted while the piece is in the cache. A
// piece is converted up to its last line start; what follows waits for the
// next piece. A comment reaching past a piece's end has the piece grow and
// be converted again.
class PieceStream {
 public:
  enum class Outcome { Done, CommentOpenAtEnd, NeedsWholeText, Cancelled };

  PieceStream(const Converter& converter, foundation::ByteSource& source, std::size_t begin,
              std::size_t end, bool refuseZeroBytes)
      : converter_(converter),
        source_(source),
        start_(begin),
        next_(begin),
        end_(end),
        refuseZeroBytes_(refuseZeroBytes),
        buffer_(PieceSize) {}

  // After CommentOpenAtEnd: the stretch goes on to a later end.
  void extendTo(std::size_t end) { end_ = end; }

  // Converts the stretch to out (moved on behind the bytes written);
  // reportDue as for Converter::run, with indexes of the file. A comment
  // still open at the stretch's end is left for extendTo.
  template <class ReportDue>
  Outcome run(std::uint8_t*& out, ReportDue&& reportDue) {
    for (;;) {
      if (filled_ == buffer_.size()) {
        if (buffer_.size() >= LongestPiece) {
          return Outcome::NeedsWholeText;
        }
        buffer_.resize(buffer_.size() * 2);
      }
      const std::size_t wanted = std::min(buffer_.size() - filled_, end_ - next_);
      if (wanted > 0) {
        unsigned char* const target = buffer_.data() + filled_;
        const std::int64_t got = source_.readAt(target, wanted, static_cast<std::int64_t>(next_));
        if (got <= 0) {
          return Outcome::NeedsWholeText;
        }
        filled_ += static_cast<std::size_t>(got);
        next_ += static_cast<std::size_t>(got);
      }
      const bool last = next_ == end_;
      std::size_t stop = filled_;
      if (!last) {
        const void* lineBreak = ::memrchr(buffer_.data(), '\n', filled_);
        if (lineBreak == nullptr) {
          continue;  // a line longer than the piece
        }
        stop = static_cast<std::size_t>(static_cast<const unsigned char*>(lineBreak) -
                                        buffer_.data()) +
               1;
      }
      converter_.setText(buffer_.data(), filled_);
      const std::size_t base = start_;
      const Stretch stretch = converter_.run(
          0, stop, out, clock_, [&](std::size_t behind) { return reportDue(base + behind); });
      if (stretch.code == StatusCancelled) {
        return Outcome::Cancelled;
      }
      if (stretch.code == HexCommentNotClosed) {
        if (last) {
          return Outcome::CommentOpenAtEnd;
        }
        continue;  // the piece grows until the comment closes in it
      }
      // A zero byte outside a comment is an error; one inside is looked for
      // there.
      if (stretch.code != StatusOk || (refuseZeroBytes_ && stretch.zeroInComment)) {
        return Outcome::NeedsWholeText;
      }
      out = stretch.out;
      std::memmove(buffer_.data(), buffer_.data() + stretch.end, filled_ - stretch.end);
      filled_ -= stretch.end;
      start_ += stretch.end;
      if (last) {
        return Outcome::Done;
      }
    }
  }

 private:
  Converter converter_;
  foundation::ByteSource& source_;
  std::size_t start_;  // the file's index of buffer_[0]
  std::size_t next_;   // the file's index of the next byte to read
  std::size_t end_;
  bool refuseZeroBytes_;
  std::vector<unsigned char> buffer_;
  std::size_t filled_ = 0;
  TokenClock clock_;
};

// The line start nearest the middle of a long text in a source (as
// secondHalfBegin); 0 when the text should be converted in one piece.
std::size_t secondHalfBegin(const Converter& converter, foundation::ByteSource& source,
                            std::size_t size) {
  if (size < TwoHalvesFrom || !converter.plainDelimiters() || source.oneThreadOnly()) {
    return 0;
  }
  std::vector<unsigned char> piece(PieceSize);
  for (std::size_t offset = size / 2; offset < size && offset - size / 2 < LongestPiece;) {
    const std::int64_t got = source.readAt(piece.data(), std::min(piece.size(), size - offset),
                                           static_cast<std::int64_t>(offset));
    if (got <= 0) {
      return 0;
    }
    if (const void* lineBreak = std::memchr(piece.data(), '\n', static_cast<std::size_t>(got))) {
      const std::size_t begin =
          offset +
          static_cast<std::size_t>(static_cast<const unsigned char*>(lineBreak) - piece.data()) + 1;
      return begin < size ? begin : 0;
    }
    offset += static_cast<std::size_t>(got);
  }
  return 0;
}

}  // namespace

HexFileOutcome HexFileToBinary(foundation::ByteSource& source, char openDelimiter,
                               char closeDelimiter, bool refuseZeroBytes, foundation::Bytes& image,
                               foundation::IProgress* progress) {
  const Converter converter(std::string_view(), openDelimiter, closeDelimiter);
  image.clear();
  const std::int64_t sourceSize = source.size();
  if (sourceSize <= 0 ||
      static_cast<std::uint64_t>(sourceSize) > std::numeric_limits<std::size_t>::max() ||
      !converter.plainDelimiters()) {
    return HexFileOutcome::NeedsWholeText;
  }
  const auto size = static_cast<std::size_t>(sourceSize);
  // A byte-order mark is left to the whole text's conversion.
  std::array<std::uint8_t, ByteOrderMark.size()> head{};
  if (size >= head.size() &&
      source.readAt(head.data(), head.size(), 0) == static_cast<std::int64_t>(head.size()) &&
      std::memcmp(head.data(), ByteOrderMark.data(), head.size()) == 0) {
    return HexFileOutcome::NeedsWholeText;
  }
  // Room for the most the text can yield (half its size), not yet touched.
  foundation::ReserveLarge(image, size / 2);
  auto giveUp = [&image](HexFileOutcome outcome) {
    image.clear();
    image.shrink_to_fit();
    return outcome;
  };

  ProgressShare counter(progress, size);
  std::size_t middle = secondHalfBegin(converter, source, size);
  // The second half's bytes (at most half its characters) go to memory of
  // their own, which its thread is the first to touch, and join the first
  // half's at the end: the image is not filled with zeros on one core before
  // both halves can begin.
  std::unique_ptr<std::uint8_t[]> secondBytes;
  if (middle != 0) {
    try {
      secondBytes = std::unique_ptr<std::uint8_t[]>(new std::uint8_t[(size - middle) / 2]);
    } catch (const std::bad_alloc&) {
      middle = 0;  // the text is converted in one piece
    }
  }
  auto secondJob = [&converter, &source, middle, size, refuseZeroBytes,
                    out = secondBytes.get()](auto&& reportDue) {
    // Nothing may leave the thread: memory running out for its piece leaves
    // the text to the whole conversion.
    try {
      PieceStream stream(converter, source, middle, size, refuseZeroBytes);
      std::uint8_t* end = out;
      const PieceStream::Outcome outcome = stream.run(end, reportDue);
      return Stretch{0, end, outcome == PieceStream::Outcome::Done ? StatusOk : StatusError, 0};
    } catch (const std::bad_alloc&) {
      return Stretch{0, out, StatusError, 0};
    }
  };
  std::optional<SecondHalf<decltype(secondJob)>> second;
  const bool twoHalves = middle != 0 && startSecondHalf(second, middle, secondJob);
  // The first half yields at most middle / 2 bytes. The room is reserved: the
  // image stays where it is.
  image.resize(twoHalves ? middle / 2 : size / 2);

  PieceStream first(converter, source, 0, twoHalves ? middle : size, refuseZeroBytes);
  std::uint8_t* out = image.data();
  PieceStream::Outcome outcome = first.run(
      out, [&](std::size_t behind) { return counter(behind, second ? second->done() : 0); });
  if (outcome == PieceStream::Outcome::CommentOpenAtEnd && second) {
    // A comment reaches into the second half: the first goes on alone.
    second->stop();
    second.reset();
    const auto produced = static_cast<std::size_t>(out - image.data());
    image.resize(size / 2);
    out = image.data() + produced;
    first.extendTo(size);
    outcome = first.run(out, [&](std::size_t behind) { return counter(behind); });
  }
  if (outcome != PieceStream::Outcome::Done) {
    // The second half writes into the image until it is stopped.
    second.reset();
    return giveUp(outcome == PieceStream::Outcome::Cancelled ? HexFileOutcome::Cancelled
                                                             : HexFileOutcome::NeedsWholeText);
  }
  image.resize(static_cast<std::size_t>(out - image.data()));
  if (second) {
    const Stretch rest = joinSecondHalf(*second, counter, middle);
    if (rest.code != StatusOk) {
      return giveUp(rest.code == StatusCancelled ? HexFileOutcome::Cancelled
                                                 : HexFileOutcome::NeedsWholeText);
    }
    image.insert(image.end(), secondBytes.get(), rest.out);
  }
  foundation::GiveBackUnused(image);
  return HexFileOutcome::Converted;
}

std::optional<HexTextPlace> PlaceInText(std::string_view text, std::int64_t position) {
  if (position < 1 || static_cast<std::uint64_t>(position) > text.size()) {
    return std::nullopt;
  }
  const std::string_view before = text.substr(0, static_cast<std::size_t>(position - 1));
  const std::size_t lastBreak = before.rfind('\n');
  const std::size_t lineStart = lastBreak == std::string_view::npos ? 0 : lastBreak + 1;
  HexTextPlace place;
  place.line = 1 + std::count(before.begin(), before.end(), '\n');
  place.column = position - static_cast<std::int64_t>(lineStart);
  // A byte-order mark is no column of the first line.
  if (lineStart == 0 && text.starts_with(ByteOrderMark)) {
    place.column =
        std::max<std::int64_t>(1, place.column - static_cast<std::int64_t>(ByteOrderMark.size()));
  }
  return place;
}

std::string PlaceText(const HexTextPlace& place) {
  return foundation::formatText("Zeile %1, Spalte %2"_tr8,
                                {std::to_string(place.line), std::to_string(place.column)});
}

EHexConvertException::EHexConvertException(std::int32_t code, std::int64_t position,
                                           std::string_view text)
    : foundation::Exception([&]() -> std::string {
        switch (code) {
          case HexCommentNotClosed:
            return "Schließendes Kommentarzeichen fehlt"_tr;
          case HexSecondDigitMissing:
            return "Zweite Hexziffer fehlt"_tr;
          case HexNoHexDigit: {
            std::string found;
            if (position >= 1 && static_cast<std::uint64_t>(position) <= text.size()) {
              found += text[static_cast<std::size_t>(position - 1)];
            }
            return foundation::formatText("\"%1\" ist keine Hexadezimalziffer"_tr, {found});
          }
          case StatusCancelled:
            return "Abbruch durch Benutzer"_tr;
          default:
            return "Unbekannter Fehlercode"_tr;
        }
      }()) {
  if (code == HexCommentNotClosed || code == HexSecondDigitMissing || code == HexNoHexDigit) {
    place_ = PlaceInText(text, position);
  }
}

bool FindText(std::string_view sought, std::string_view searched, std::int32_t& position,
              bool caseSensitive) {
  if (position < 1) {
    position = 1;
  }
  if (static_cast<std::size_t>(position) > searched.size()) {
    position = 0;
    return false;
  }
  if (sought.size() > searched.size()) {
    return false;
  }
  if (sought.empty()) {
    position = 0;
    return false;
  }
  std::size_t found;
  const auto from = static_cast<std::size_t>(position - 1);
  if (caseSensitive) {
    found = searched.find(sought, from);
  } else {
    found = foundation::upperCaseCp1252(searched).find(foundation::upperCaseCp1252(sought), from);
  }
  if (found == std::string_view::npos) {
    position = 0;
    return false;
  }
  position = static_cast<std::int32_t>(found + 1);
  return true;
}

void ReplaceText(std::string& text, std::string_view oldText, std::string_view newText,
                 std::int32_t start, std::int32_t maxCount, bool caseSensitive) {
  if (oldText == newText) {
    return;
  }
  std::int32_t position = start;
  std::int32_t remaining = maxCount;
  while (remaining != 0 && FindText(oldText, text, position, caseSensitive)) {
    const auto at = static_cast<std::size_t>(position - 1);
    text.replace(at, oldText.size(), newText);
    position = static_cast<std::int32_t>(at + newText.size() + 1);
    if (remaining > 0) {
      --remaining;
    }
  }
}

foundation::Bytes convertHexText(std::string_view text, char openDelimiter, char closeDelimiter,
                                 foundation::IProgress* progress) {
  foundation::Bytes image;
  std::int32_t code = StatusOk;
  std::int64_t position = 0;
  HexTextToBinary(text, openDelimiter, closeDelimiter, image, progress, code, position);
  if (code != StatusOk) {
    throw EHexConvertException(code, position, text);
  }
  return image;
}

}  // namespace kestrion::hexfile
