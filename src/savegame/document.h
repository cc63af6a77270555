#pragma once
// The document: one saved game in memory.
//
// A saved game is eight tagged chunks in a fixed order (chunk_table.h). The
// document owns one object per chunk, reads and writes the whole file with a
// tag check in front of every chunk, exports it as annotated hex text, and
// keeps the flag that says whether there are unsaved changes.
//
// It also keeps the edit history (edit_history.h): an edit opened with
// BeginEdit (or a TEditStep) and closed with EndEdit is one step that Undo
// takes back and Redo applies again, byte for byte. After Undo and Redo,
// Modified is false exactly when the document stands at the step where it was
// read or last saved.

#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/byte_stream.h"
#include "foundation/status.h"
#include "foundation/user_services.h"
#include "savegame/chunk_table.h"
#include "savegame/edit_history.h"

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
class LoadTracker;

class TLoM {
 public:
  /// Creates the eight chunk objects in table order. Modified is false.
  explicit TLoM(foundation::UserServices services);
  ~TLoM();
  TLoM(const TLoM&) = delete;
  TLoM& operator=(const TLoM&) = delete;

  /// Reads a whole saved game from the start of the stream and clears the
  /// edit history. Returns StatusOk or StatusCancelled; raises
  /// foundation::Exception with "Beim Lesen von TAG ist ein Fehler
  /// aufgetreten" or "TAG ist nicht an der passenden Stelle" in every other
  /// case. With a tracker, a writer on another thread is told each chunk and
  /// place read (SaveBehindLoad); whoever handed it in abandons it when the
  /// load fails, before the document goes.
  [[nodiscard]] Status LoadFromStream(foundation::TStream& stream, const ChunkOffsets& offsets,
                                      LoadTracker* tracker = nullptr);
  /// Writes the whole saved game; returns a status. On success Modified is
  /// false and the current step counts as the saved state.
  [[nodiscard]] Status SaveToStream(foundation::TStream& stream);
  /// Writes the whole saved game as SaveToStream does, but leaves Modified and
  /// the history alone: for a copy of the bytes the document stands for (a
  /// comparison), not a save. With offsets, the stream positions of the eight
  /// tags are stored there as they are written.
  [[nodiscard]] Status SaveCopyToStream(foundation::TStream& stream,
                                        ChunkOffsets* offsets = nullptr);
  /// Writes the whole saved game as SaveCopyToStream does while a load on
  /// another thread is still reading it: each chunk once the load has read it,
  /// the places of the object list one by one as they come (see
  /// LoadTracker). StatusError when the load was abandoned first; what was
  /// written until then stays in the stream.
  [[nodiscard]] Status SaveBehindLoad(foundation::TStream& stream, LoadTracker& load);
  /// Writes the whole saved game as annotated hex text; Modified is unchanged.
  [[nodiscard]] Status SaveAsHex(hexfile::THexFileStream& hex);
  /// Reads 8 bytes and raises unless they are the tag of chunk k (0-based).
  void ExpectChunkTag(foundation::TStream& stream, int k);

  bool Modified() const { return modified_; }
  /// Stores the value and notifies when it differs. False makes the current
  /// step the saved state; true outside an edit step means the document
  /// differs from the saved file in a way the history does not know, so no
  /// step is the saved state any more.
  void SetModified(bool value);

  // The edit history.
  /// Opens an edit step; a step opened inside an open one joins it.
  void BeginEdit();
  /// Closes the step. When the outermost step closes and a model object
  /// changed in it, the step is kept (the steps that could be redone go),
  /// Modified becomes true and the result is true. A step in which nothing
  /// changed is not kept and leaves Modified as the edit set it.
  bool EndEdit();
  bool CanUndo() const { return history_.CanUndo(); }
  bool CanRedo() const { return history_.CanRedo(); }
  /// Takes back the newest step; Modified is then false exactly at the saved
  /// state. False when there is nothing to undo.
  bool Undo();
  /// Applies the next step again, with Modified as for Undo. False when there
  /// is nothing to redo.
  bool Redo();
  /// Forgets every step (after a save, the history starts at the saved file).
  void ClearHistory() { history_.Clear(); }
  const TEditHistory& History() const { return history_; }
  /// Called by the model objects before their state changes; see
  /// TEditHistory::Remember.
  void RememberBeforeChange(TEditable object) { history_.Remember(object); }
  /// Forgets every step: a change the history cannot take back (a list of
  /// objects gained or lost elements).
  void DiscardHistory() { history_.Discard(); }
  /// Sent on every change of Modified, before OnChange: the window's
  /// SetDocumentModified.
  std::function<void(bool)> ModifiedNotification;
  /// Called with the document after the notification, when set.
  std::function<void(TLoM&)> OnChange;

  /// Empties the object list and the player list, and clears the history.
  void ClearLists();
  /// The player at position i of the player list.
  TPlayer* GetPlayer(std::int32_t i) const;
  /// The effective version the file is read and written with (92 or 93);
  /// 0 before a file was read.
  std::int32_t Version() const;
  /// The chunk offsets the document was read with.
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
  /// Stores Modified and notifies, without touching the saved state.
  void StoreModified(bool value);
  /// The chunks in table order; with load, each waits for the load first.
  [[nodiscard]] Status SaveChunks(foundation::TStream& stream, ChunkOffsets* offsets,
                                  LoadTracker* load);

  foundation::UserServices services_;
  bool modified_ = false;
  TEditHistory history_;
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

/// One edit step for the lifetime of the object: BeginEdit when made, EndEdit
/// when it goes (also when the edit raises).
class TEditStep {
 public:
  explicit TEditStep(TLoM& document) : document_(document) { document_.BeginEdit(); }
  ~TEditStep() { document_.EndEdit(); }
  TEditStep(const TEditStep&) = delete;
  TEditStep& operator=(const TEditStep&) = delete;

 private:
  TLoM& document_;
};

}  // namespace kestrion::savegame
