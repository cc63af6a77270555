#pragma once
// The document: one saved game in memory.
//
// A saved game is eight tagged chunks in a fixed order (chunk_table.h). The
// document owns one object per chunk, reads and writes the whole file with a
// tag check in front of every chunk, exports it as annotated hex text, and
// keeps the flag that says whether there are unsaved changes.

#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/byte_stream.h"
#include "foundation/status.h"
#include "foundation/user_services.h"
#include "savegame/chunk_table.h"

namespace kestrion::hexfile {
class THexFileStream;
}

namespace kestrion::savegame {

class TLS_VER;
class TLS_MAP;
class TLS_SPR;
class TLS_USER;
class TLS_GAME;
class TLS_PLR;
class TLS_REGN;
class TLS_ALRM;
class TPlayer;

class TLoM {
 public:
  /// Creates the eight chunk objects in table order. Modified is false.
  explicit TLoM(foundation::UserServices services);
  ~TLoM();
  TLoM(const TLoM&) = delete;
  TLoM& operator=(const TLoM&) = delete;

  /// Reads a whole saved game from the start of the stream. Returns StatusOk
  /// or StatusCancelled; raises foundation::Exception with "Beim Lesen von
  /// TAG ist ein Fehler aufgetreten" or "TAG ist nicht an der passenden
  /// Stelle" in every other case.
  Status LoadFromStream(foundation::TStream& stream, const ChunkOffsets& offsets);
  /// Writes the whole saved game; returns a status.
  Status SaveToStream(foundation::TStream& stream);
  /// Writes the whole saved game as annotated hex text; Modified is unchanged.
  Status SaveAsHex(hexfile::THexFileStream& hex);
  /// Reads 8 bytes and raises unless they are the tag of chunk k (0-based).
  void ExpectChunkTag(foundation::TStream& stream, int k);

  bool Modified() const { return modified_; }
  /// Stores the value and notifies when it differs.
  void SetModified(bool value);
  /// Sent on every change of Modified, before OnChange: the window's
  /// SetDocumentModified.
  std::function<void(bool)> ModifiedNotification;
  /// Called with the document after the notification, when set.
  std::function<void(TLoM&)> OnChange;

  /// Empties the object list and the player list.
  void ClearLists();
  /// The player at position i of the player list.
  TPlayer* GetPlayer(std::int32_t i) const;
  /// The effective version the file is read and written with (92 or 93);
  /// 0 before a file was read.
  std::int32_t Version() const;
  const ChunkOffsets& Offsets() const { return chunkOffsets_; }

  TLS_VER& Ver() const { return *ver_; }
  TLS_MAP& Map() const { return *map_; }
  TLS_SPR& Spr() const { return *spr_; }
  TLS_USER& User() const { return *user_; }
  TLS_GAME& Game() const { return *game_; }
  TLS_PLR& Plr() const { return *plr_; }
  TLS_REGN& Regn() const { return *regn_; }
  TLS_ALRM& Alrm() const { return *alrm_; }

  foundation::UserServices& Services() { return services_; }

 private:
  void NotifyChange();

  foundation::UserServices services_;
  bool modified_ = false;
  ChunkOffsets chunkOffsets_{};
  std::unique_ptr<TLS_VER> ver_;
  std::unique_ptr<TLS_MAP> map_;
  std::unique_ptr<TLS_SPR> spr_;
  std::unique_ptr<TLS_USER> user_;
  std::unique_ptr<TLS_GAME> game_;
  std::unique_ptr<TLS_PLR> plr_;
  std::unique_ptr<TLS_REGN> regn_;
  std::unique_ptr<TLS_ALRM> alrm_;
};

}  // namespace kestrion::savegame
