// The record classes report a failing stream through their status and never
// raise: every record class of a game that holds every kind of piece is
// written into, and read from, a stream that fails at every byte position,
// and the stream keeps the error that failed it for the caller to show.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core_test_support.h"
#include "fixture/games.h"
#include "fixture/writer.h"
#include "foundation/errors.h"
#include "savegame/actors.h"
#include "savegame/fixed_chunks.h"
#include "savegame/object_list.h"
#include "savegame/parties.h"
#include "savegame/places.h"
#include "savegame/players.h"

namespace kestrion::savegame {
namespace {

using test::CoreDocument;

const char* const ReadFailure = "Die Datei X kann nicht gelesen werden.";
const char* const WriteFailure = "Die Datei X kann nicht geschrieben werden.";

// A stream that raises the error of a file as soon as an operation would
// reach beyond byte `limit`. It reads from bytes (not owned) and writes into
// nothing.
class FailingStream : public foundation::TStream {
 public:
  explicit FailingStream(std::size_t limit, const foundation::Bytes& bytes = NoBytes)
      : limit_(limit), bytes_(bytes) {}

  std::size_t read(void* buffer, std::size_t count) override {
    if (position_ + count > limit_) {
      throw foundation::EReadError(ReadFailure);
    }
    const std::size_t delivered =
        std::min(count, bytes_.size() - std::min(bytes_.size(), position_));
    if (delivered > 0) {
      std::memcpy(buffer, bytes_.data() + position_, delivered);
    }
    position_ += delivered;
    return delivered;
  }
  std::size_t write(const void* /*buffer*/, std::size_t count) override {
    if (position_ + count > limit_) {
      throw foundation::EWriteError(WriteFailure);
    }
    position_ += count;
    end_ = std::max(end_, position_);
    return count;
  }
  std::int64_t seek(std::int64_t offset, foundation::SeekOrigin origin) override {
    const auto end = static_cast<std::int64_t>(std::max(end_, bytes_.size()));
    const std::int64_t base = origin == foundation::SeekOrigin::Begin     ? 0
                              : origin == foundation::SeekOrigin::Current ? Position()
                                                                          : end;
    position_ = static_cast<std::size_t>(foundation::seekTarget(base, offset));
    return Position();
  }
  void setSize(std::int64_t /*size*/) override { throw foundation::EStreamError("setSize"); }

 private:
  std::int64_t Position() const { return static_cast<std::int64_t>(position_); }

  static inline const foundation::Bytes NoBytes;
  std::size_t limit_;
  const foundation::Bytes& bytes_;
  std::size_t position_ = 0;
  std::size_t end_ = 0;
};

// One record class as the test sees it.
struct Piece {
  std::string kind;
  std::function<Status(foundation::TStream&)> write;
  std::function<Status(foundation::TStream&)> read;
  // What the list around a place reads for it: the type code the place writes.
  std::size_t readFrom = 0;
};

Piece objectPiece(std::string kind, hexfile::TStreamableObject& object, std::size_t readFrom = 0) {
  return {std::move(kind), [&object](foundation::TStream& s) { return object.WriteToStream(s); },
          [&object](foundation::TStream& s) { return object.ReadFromStream(s); }, readFrom};
}

// A list reads its elements after those it holds: it is emptied first, as
// the document empties its lists.
Piece listPiece(std::string kind, hexfile::TStreamableODList& list) {
  return {std::move(kind), [&list](foundation::TStream& s) { return list.WriteToStream(s); },
          [&list](foundation::TStream& s) {
            list.Clear();
            return list.ReadFromStream(s);
          }};
}

std::string placeKind(TPartyContainer& place) {
  if (dynamic_cast<TOpenAir*>(&place) != nullptr) {
    return "TOpenAir";
  }
  if (dynamic_cast<THuette*>(&place) != nullptr) {
    return "THuette";
  }
  if (dynamic_cast<TGebaeude*>(&place) != nullptr) {
    return "TGebaeude";
  }
  if (dynamic_cast<TCity*>(&place) != nullptr) {
    return "TCity";
  }
  if (dynamic_cast<TSeven*>(&place) != nullptr) {
    return "TSeven";
  }
  return "TPartyContainer";
}

// Every piece of the document, the chunks first, then each place with its
// parties down to the fighters' properties, then each player.
std::vector<Piece> piecesOf(TLoM& document) {
  std::vector<Piece> pieces = {
      objectPiece("TLS_VER", document.Ver()),   objectPiece("TLS_MAP", document.Map()),
      listPiece("TLS_SPR", document.Spr()),     objectPiece("TLS_USER", document.User()),
      objectPiece("TLS_GAME", document.Game()), listPiece("TLS_PLR", document.Plr()),
      objectPiece("TLS_REGN", document.Regn()), objectPiece("TLS_ALRM", document.Alrm()),
  };
  for (std::int32_t i = 0; i < document.Spr().Count(); ++i) {
    TPartyContainer& place = *document.Spr().Item(i);
    pieces.push_back(objectPiece(placeKind(place), place, 4));
    if (auto* city = dynamic_cast<TCity*>(&place)) {
      pieces.push_back(objectPiece("TCityEinrichtung", city->Facility(0)));
    }
    pieces.push_back(listPiece("TPartyList", place.Parties()));
    for (std::int32_t p = 0; p < place.Parties().Count(); ++p) {
      TParty& party = *place.Parties().Item(p);
      pieces.push_back(objectPiece("TParty", party));
      pieces.push_back(listPiece("TActorList", party.Actors()));
      for (std::int32_t a = 0; a < party.Actors().Count(); ++a) {
        TActor& actor = *party.Actors().Item(a);
        pieces.push_back(objectPiece("TActor", actor));
        pieces.push_back(listPiece("TArteFaktList", actor.Artifacts()));
        if (actor.Properties() != nullptr) {
          pieces.push_back(listPiece("TEigenschaftenList", *actor.Properties()));
        }
        if (TSingleActorList* fighters = actor.Fighters()) {
          pieces.push_back(listPiece("TSingleActorList", *fighters));
          for (std::int32_t f = 0; f < fighters->Count(); ++f) {
            pieces.push_back(objectPiece("TSingleActor", *fighters->Item(f)));
          }
        }
      }
    }
  }
  for (std::int32_t i = 0; i < document.Plr().Count(); ++i) {
    TPlayer& player = *document.GetPlayer(i);
    pieces.push_back(objectPiece("TPlayer", player));
    if (player.SixList() != nullptr) {
      pieces.push_back(listPiece("TLS_PLR_SixList", *player.SixList()));
    }
  }
  return pieces;
}

// The largest instance of each kind: it holds the most stream calls.
std::map<std::string, std::size_t> largestOfEachKind(TLoM& document) {
  std::map<std::string, std::size_t> chosen;
  std::map<std::string, std::size_t> sizes;
  const std::vector<Piece> pieces = piecesOf(document);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    foundation::MemoryStream bytes;
    EXPECT_EQ(pieces[i].write(bytes), StatusOk) << pieces[i].kind;
    const std::size_t size = bytes.bytes().size();
    if (!sizes.contains(pieces[i].kind) || size > sizes[pieces[i].kind]) {
      sizes[pieces[i].kind] = size;
      chosen[pieces[i].kind] = i;
    }
  }
  return chosen;
}

// The stream keeps the error that failed the piece, with its text.
void expectKeptError(const foundation::TStream& stream, const char* text, const std::string& kind,
                     std::size_t limit) {
  ASSERT_TRUE(stream.keptError()) << kind << " failing at " << limit;
  try {
    std::rethrow_exception(stream.keptError());
  } catch (const foundation::EStreamError& error) {
    EXPECT_EQ(error.Message(), text) << kind;
  }
}

// The byte positions at which a piece of size bytes is made to fail when it
// is written: every one, except inside the two records of a hundred kilobytes
// and more (the map and the region), which are written in one call each, so
// that every position inside them takes the same way: there every position of
// the first and last 4 KiB and every 997th between them.
std::vector<std::size_t> writeFailurePositions(std::size_t size) {
  constexpr std::size_t Large = 65536;
  constexpr std::size_t Edge = 4096;
  std::vector<std::size_t> positions;
  for (std::size_t at = 0; at < size; ++at) {
    if (size < Large || at < Edge || at + Edge >= size || at % 997 == 0) {
      positions.push_back(at);
    }
  }
  return positions;
}

// The positions at which a piece is made to fail when it is read from
// `from` on: every one of a piece of up to 8 KiB. A longer one (the chunks
// with their lists, whose elements are read here on their own too) reads all
// it holds up to the failure, again at each position: there every position
// of its first 512 bytes and every 61st after them.
std::vector<std::size_t> readFailurePositions(std::size_t from, std::size_t size) {
  constexpr std::size_t Long = 8192;
  constexpr std::size_t Edge = 512;
  std::vector<std::size_t> positions;
  for (std::size_t at = from; at < size; ++at) {
    if (size - from <= Long || at < from + Edge || (at - from) % 61 == 0) {
      positions.push_back(at);
    }
  }
  return positions;
}

const std::set<std::string> EveryKind = {
    "TLS_VER",          "TLS_MAP",      "TLS_SPR",  "TLS_USER",         "TLS_GAME",
    "TLS_PLR",          "TLS_REGN",     "TLS_ALRM", "TOpenAir",         "THuette",
    "TGebaeude",        "TCity",        "TSeven",   "TCityEinrichtung", "TPartyList",
    "TParty",           "TActorList",   "TActor",   "TArteFaktList",    "TEigenschaftenList",
    "TSingleActorList", "TSingleActor", "TPlayer",  "TLS_PLR_SixList",
};

class RecordClassesAndAFailingStream : public ::testing::Test {
 protected:
  void SetUp() override {
    bytes_ = fixture::write(fixture::varied(93)).bytes;
    ASSERT_EQ(test::loadImage(doc_.document, bytes_), StatusOk);
  }
  foundation::Bytes bytes_;
  CoreDocument doc_;
};

TEST_F(RecordClassesAndAFailingStream, TheGameHoldsEveryKind) {
  std::set<std::string> kinds;
  for (const auto& [kind, index] : largestOfEachKind(doc_.document)) {
    kinds.insert(kind);
  }
  EXPECT_EQ(kinds, EveryKind);
}

TEST_F(RecordClassesAndAFailingStream, WritingFailsWithAStatusAtEveryByte) {
  const std::vector<Piece> pieces = piecesOf(doc_.document);
  for (const auto& [kind, index] : largestOfEachKind(doc_.document)) {
    const Piece& piece = pieces[index];
    foundation::MemoryStream whole;
    ASSERT_EQ(piece.write(whole), StatusOk) << kind;
    for (const std::size_t limit : writeFailurePositions(whole.bytes().size())) {
      FailingStream out(limit);
      Status status = StatusOk;
      ASSERT_NO_THROW(status = piece.write(out)) << kind << " failing at " << limit;
      ASSERT_NE(status, StatusOk) << kind << " failing at " << limit;
      expectKeptError(out, WriteFailure, kind, limit);
    }
    // With room for every byte the same piece writes them all.
    FailingStream enough(whole.bytes().size());
    EXPECT_EQ(piece.write(enough), StatusOk) << kind;
  }
}

TEST_F(RecordClassesAndAFailingStream, ReadingFailsWithAStatusAtEveryByte) {
  for (const auto& [kind, index] : largestOfEachKind(doc_.document)) {
    // Reading replaces the pieces below the one read: each kind gets a
    // document of its own.
    CoreDocument own;
    ASSERT_EQ(test::loadImage(own.document, bytes_), StatusOk);
    const Piece piece = piecesOf(own.document)[index];
    foundation::MemoryStream whole;
    ASSERT_EQ(piece.write(whole), StatusOk) << kind;
    for (const std::size_t limit : readFailurePositions(piece.readFrom, whole.bytes().size())) {
      FailingStream in(limit, whole.bytes());
      in.setPosition(static_cast<std::int64_t>(piece.readFrom));
      Status status = StatusOk;
      ASSERT_NO_THROW(status = piece.read(in)) << kind << " failing at " << limit;
      ASSERT_NE(status, StatusOk) << kind << " failing at " << limit;
      // The game record alone refuses itself before it reads: it reads as
      // far as the players' tag of the whole file, which lies beyond it.
      if (kind != "TLS_GAME") {
        expectKeptError(in, ReadFailure, kind, limit);
      }
    }
  }
}

}  // namespace
}  // namespace kestrion::savegame
