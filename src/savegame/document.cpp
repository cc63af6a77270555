/*
 * Loads, saves and hex-exports a saved game by walking its eight chunk objects in table order, and
 * ties the unsaved-changes flag to the edit history. The loops share the Chunks array, in which
 * data objects and lists look alike, and a ProgressArea that tells them when the user cancels.
 * Loading turns a failed chunk into an exception, while saving and export hand back a status. The
 * flag is written in StoreModified alone, so listeners hear of real changes only; the callers
 * decide separately what happens to the saved mark in the history.
 */
#include "savegame/document.h"

#include <array>
#include <cstring>
#include <string>

#include "foundation/errors.h"
#include "foundation/language.h"
#include "hexfile/file_streams.h"
#include "hexfile/stream_guard.h"
#include "savegame/fixed_chunks.h"
#include "savegame/load_tracker.h"
#include "savegame/object_list.h"
#include "savegame/players.h"

namespace kestrion::savegame {

using namespace foundation::literals;

namespace {

/// One chunk object seen through the kind it is: a data object or a list.
struct ChunkRef {
  // One of the two pointers must be set: the calls below use list when it is there and otherwise
  // dereference object without a test.
  hexfile::TStreamableObject* object = nullptr;
  hexfile::TStreamableODList* list = nullptr;

  [[nodiscard]] Status Read(foundation::TStream& stream) const {
    return list ? list->ReadFromStream(stream) : object->ReadFromStream(stream);
  }
  [[nodiscard]] Status Write(foundation::TStream& stream) const {
    return list ? list->WriteToStream(stream) : object->WriteToStream(stream);
  }
  [[nodiscard]] Status WriteHex(hexfile::THexFileStream& hex) const {
    return list ? list->WriteHex(0, hex) : object->WriteHex(0, hex);
  }
};

/// Pushes a progress area of 7 parts when there is a dialog, and pops it
/// however the work ends.
class ProgressArea {
 public:
  explicit ProgressArea(foundation::IProgress* progress) : progress_(progress) {
    if (progress_) {
      progress_->PushArea(ChunkCount - 1);
    }
  }
  ~ProgressArea() {
    if (progress_) {
      progress_->PopArea();
    }
  }
  ProgressArea(const ProgressArea&) = delete;
  ProgressArea& operator=(const ProgressArea&) = delete;

  /// After a chunk: true when the user has cancelled; otherwise the next part.
  bool CancelledOrNext() {
    // Without a dialog nobody can cancel, so the loops run until the last chunk or an error.
    if (!progress_) {
      return false;
    }
    if (progress_->Cancelled()) {
      return true;
    }
    progress_->NextArea();
    return false;
  }

 private:
  foundation::IProgress* progress_;
};

std::string TagText(int k) {
  return std::string(ChunkTable[k].TagText());
}

}  // namespace

// The chunk objects receive a document that is still being built. services_, history_ and
// chunkOffsets_ are declared before them and exist by then, but a chunk's constructor must not
// reach for a chunk created after it.
TLoM::TLoM(foundation::UserServices services)
    : services_(services),
      ver_(std::make_unique<TLS_VER>(*this)),
      map_(std::make_unique<TLS_MAP>(*this)),
      spr_(std::make_unique<TLS_SPR>(*this)),
      user_(std::make_unique<TLS_USER>(*this)),
      game_(std::make_unique<TLS_GAME>(*this)),
      plr_(std::make_unique<TLS_PLR>(*this)),
      regn_(std::make_unique<TLS_REGN>(*this)),
      alrm_(std::make_unique<TLS_ALRM>(*this)) {}

TLoM::~TLoM() {
  // In table order; the members would go in reverse.
  ver_.reset();
  map_.reset();
  spr_.reset();
  user_.reset();
  game_.reset();
  plr_.reset();
  regn_.reset();
  alrm_.reset();
}

namespace {

// The rows must stay in the order of ChunkTable, because the loops use one index k for both the
// tag and the object.
std::array<ChunkRef, ChunkCount> Chunks(const TLoM& document) {
  return {{{&document.Ver(), nullptr},
           {&document.Map(), nullptr},
           {nullptr, &document.Spr()},
           {&document.User(), nullptr},
           {&document.Game(), nullptr},
           {nullptr, &document.Plr()},
           {&document.Regn(), nullptr},
           {&document.Alrm(), nullptr}}};
}

}  // namespace

void TLoM::ExpectChunkTag(foundation::TStream& stream, int k) {
  // A short read leaves zeros, which no tag matches.
  char tag[8] = {};
  stream.read(tag, sizeof tag);
  // All 8 bytes count, the NUL included. After a match the stream stands on the first data byte of
  // the chunk.
  if (std::memcmp(tag, ChunkTable[k].Tag, sizeof tag) != 0) {
    throw foundation::Exception(
        foundation::formatText("%1 ist nicht an der passenden Stelle"_tr, {TagText(k)}));
  }
}

Status TLoM::LoadFromStream(foundation::TStream& stream, const ChunkOffsets& offsets,
                            LoadTracker* tracker) {
  // Set before any chunk is read, so Offsets() already describes the new file during the load. The
  // loop itself never seeks: each chunk must leave the stream at the next tag. The version record,
  // for example, takes bytes 8 to 11, and the map tag is expected at 12.
  chunkOffsets_ = offsets;
  ClearLists();
  const auto chunks = Chunks(*this);
  Status status = StatusOk;
  {
    ProgressArea area(hexfile::ProgressOf(stream));
    for (int k = 0; k < ChunkCount; ++k) {
      ExpectChunkTag(stream, k);
      // Only the object list gets the tracker itself, to report its places one by one; the other
      // chunks are reported whole by ChunkRead below.
      status = k == ChunkObjects ? spr_->ReadFromStream(stream, tracker) : chunks[k].Read(stream);
      // Asked before the status is looked at, so a cancelled load returns StatusCancelled even if
      // this chunk also failed, and nothing is raised.
      if (area.CancelledOrNext()) {
        status = StatusCancelled;
        break;
      }
      if (status != StatusOk) {
        throw foundation::Exception(foundation::formatText(
            "Beim Lesen von %1 ist ein Fehler aufgetreten"_tr, {TagText(k)}));
      }
      // Told only after a successful read, so a writer waiting for chunk k does not start on a
      // half-read one.
      if (tracker != nullptr) {
        tracker->ChunkRead(k);
      }
    }
  }
  // Reading changed every object outside a step: the history starts here.
  history_.Clear();
  // A cancelled load skips this, so half-read contents do not become the saved state.
  if (status == StatusOk) {
    SetModified(false);
  }
  return status;
}

Status TLoM::SaveToStream(foundation::TStream& stream) {
  const Status status = SaveCopyToStream(stream);
  // A failed or cancelled save leaves the flag and the saved mark as they were.
  if (status == StatusOk) {
    SetModified(false);
  }
  return status;
}

Status TLoM::SaveCopyToStream(foundation::TStream& stream, ChunkOffsets* offsets) {
  return SaveChunks(stream, offsets, nullptr);
}

Status TLoM::SaveBehindLoad(foundation::TStream& stream, LoadTracker& load) {
  return SaveChunks(stream, nullptr, &load);
}

Status TLoM::SaveChunks(foundation::TStream& stream, ChunkOffsets* offsets, LoadTracker* load) {
  const auto chunks = Chunks(*this);
  Status status = StatusError;
  {
    ProgressArea area(hexfile::ProgressOf(stream));
    for (int k = 0; k < ChunkCount; ++k) {
      if (offsets != nullptr) {
        std::int64_t position = 0;
        // Asked before the tag is written, so the entry is the position of the tag itself: in a
        // stream written from its start, 0 for the version and 12 for the map.
        status = hexfile::GuardedStream(stream).position(position);
        if (status != StatusOk) {
          break;
        }
        (*offsets)[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(position);
      }
      status = hexfile::GuardedStream(stream).write(ChunkTable[k].Tag, sizeof ChunkTable[k].Tag);
      if (status != StatusOk) {
        break;
      }
      if (load == nullptr) {
        status = chunks[k].Write(stream);
      } else if (k == ChunkObjects) {
        // The places are written as they are read.
        status = spr_->WriteBehindLoad(stream, *load);
      } else {
        // The tag of chunk k is already in the stream while this waits, since it comes from the
        // constant table. An abandoned load therefore leaves a tag without data at the end.
        status = load->WaitForChunk(k) ? chunks[k].Write(stream) : StatusError;
      }
      if (area.CancelledOrNext()) {
        status = StatusCancelled;
        break;
      }
      if (status != StatusOk) {
        break;
      }
    }
  }
  return status;
}

Status TLoM::SaveAsHex(hexfile::THexFileStream& hex) {
  const auto chunks = Chunks(*this);
  Status status = StatusOk;
  ProgressArea area(hex.ProgressForm());
  for (int k = 0; k < ChunkCount && status == StatusOk; ++k) {
    status = hex.WriteComment(0, ChunkTable[k].TagText(), 1);
    if (status == StatusOk) {
      status = hex.WriteByteArray(0, ChunkTable[k].Tag, sizeof ChunkTable[k].Tag, 0, 1);
    }
    if (status == StatusOk) {
      status = chunks[k].WriteHex(hex);
    }
    // Cancelling is asked about only after success, so an error keeps its own status here, unlike
    // in SaveChunks.
    if (status == StatusOk && area.CancelledOrNext()) {
      status = StatusCancelled;
    }
  }
  return status;
}

void TLoM::SetModified(bool value) {
  // True inside an open step keeps the saved mark, because undoing that step can lead back to the
  // saved state.
  if (!value) {
    history_.MarkSaved();
  } else if (!history_.StepOpen()) {
    history_.ForgetSaved();
  }
  StoreModified(value);
}

void TLoM::StoreModified(bool value) {
  if (value == modified_) {
    return;
  }
  // Stored before the callbacks run, so a listener that asks Modified() gets the new value.
  modified_ = value;
  NotifyChange();
}

void TLoM::BeginEdit() {
  history_.BeginStep();
}

bool TLoM::EndEdit() {
  const bool recorded = history_.EndStep();
  if (recorded) {
    // SetModified(true) would be wrong here: the step is already closed, so it would drop the
    // saved mark, and Undo could not bring Modified back to false.
    StoreModified(true);
  }
  return recorded;
}

bool TLoM::Undo() {
  if (!history_.Undo()) {
    return false;
  }
  // After a save at step 3 and two more steps, two undos reach the mark and give false; a third
  // gives true again. StoreModified leaves the mark where it is, so Redo can find it too.
  StoreModified(!history_.AtSaved());
  return true;
}

bool TLoM::Redo() {
  if (!history_.Redo()) {
    return false;
  }
  StoreModified(!history_.AtSaved());
  return true;
}

void TLoM::NotifyChange() {
  if (ModifiedNotification) {
    ModifiedNotification(modified_);
  }
  if (OnChange) {
    OnChange(*this);
  }
}

void TLoM::ClearLists() {
  spr_->Clear();
  plr_->Clear();
  // Steps refer to model objects by pointer, so they cannot be kept once the elements of the lists
  // are gone.
  history_.Discard();
}

TPlayer* TLoM::GetPlayer(std::int32_t i) const {
  return plr_->GetPlayer(i);
}

std::int32_t TLoM::Version() const {
  return ver_->Version();
}

}  // namespace kestrion::savegame
