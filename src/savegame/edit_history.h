#pragma once
// The edit history of a document: undo and redo of edits.
//
// An edit runs inside a step (TLoM::BeginEdit / EndEdit, or TEditStep). Every
// model object reports, before its state first changes, through
// TLoM::RememberBeforeChange; the history copies the object's state then
// (once per step) and again when the step closes. A step keeps, per object
// that really changed, only the bytes between the first and the last that
// differ, before and after; a step in which nothing changed is not kept.
// Undo puts the before-bytes back into the objects, redo the after-bytes, so
// the objects come back exactly as they were and the pointers the tree holds
// stay valid.
//
// The state of an object is its own: its record and the fields it keeps
// beside it, not the objects it owns (those report for themselves). Fields
// that only reading sets are not part of it; reading a file clears the
// history.
//
// The history holds plain pointers to the objects; they must live as long as
// the steps that name them. Objects only go when a list of objects changes
// its elements, which clears the history first.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kestrion::savegame {

/// Reads a state back in the order SaveState wrote it. Reading past the end
/// gives zero bytes.
class TStateReader {
 public:
  TStateReader(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
  void Read(void* target, std::size_t count);
  std::size_t Remaining() const { return size_ - position_; }

 private:
  const std::uint8_t* bytes_;
  std::size_t size_;
  std::size_t position_ = 0;
};

class TLoMDataObject;
class TLoMList;

/// A model object whose own state the history can copy and put back: a record
/// object or a list (their SaveState and RestoreState). A handle rather than a
/// base class, so that the objects of a large game, about a million, carry no
/// second table pointer for it.
class TEditable {
 public:
  // Not explicit: an object is handed to the history as itself.
  TEditable(TLoMDataObject& object) noexcept : object_(&object) {}
  TEditable(TLoMList& list) noexcept : list_(&list) {}

  /// Appends the state to out.
  void SaveState(std::vector<std::uint8_t>& out) const;
  /// Takes back a state SaveState wrote; marks nothing modified.
  void RestoreState(TStateReader& in) const;
  /// The object's address: the same for every handle of one object.
  const void* Identity() const noexcept;

 private:
  TLoMDataObject* object_ = nullptr;
  TLoMList* list_ = nullptr;
};

/// Appends the bytes of a value to a state.
template <class T>
void AppendState(std::vector<std::uint8_t>& out, const T& value) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
  out.insert(out.end(), bytes, bytes + sizeof value);
}

class TEditHistory {
 public:
  TEditHistory() = default;
  TEditHistory(const TEditHistory&) = delete;
  TEditHistory& operator=(const TEditHistory&) = delete;

  /// Opens a step; a step opened inside an open one joins it.
  void BeginStep();
  /// Closes a step. When the outermost step closes and an object changed in
  /// it, it becomes the newest step (the steps that could be redone go) and
  /// the result is true.
  bool EndStep();
  bool StepOpen() const { return depth_ > 0; }

  /// Before an object changes. In an open step: its state is copied the
  /// first time. Outside a step (and outside Undo and Redo) the change cannot
  /// be undone, so the history is cleared.
  void Remember(TEditable object) {
    if (applying_) {
      return;
    }
    if (!StepOpen()) {
      Discard();
      return;
    }
    RememberInStep(object);
  }
  /// Forgets every step and the saved position; an open step records
  /// nothing.
  void Discard() {
    // Nothing to forget is the usual case while a file is read, whose every
    // new element comes here.
    if (StepOpen() || !steps_.empty() || position_ != 0 || saved_) {
      DiscardAll();
    }
  }
  /// Forgets every step. When the document stood at the saved position, the
  /// saved position is the start again; otherwise there is none.
  void Clear();

  bool CanUndo() const { return !StepOpen() && position_ > 0; }
  bool CanRedo() const { return !StepOpen() && position_ < steps_.size(); }
  /// Puts the objects of the newest step back as they were before it; false
  /// when there is nothing to undo.
  bool Undo();
  /// Applies the step after the current one again; false when there is none.
  bool Redo();
  /// The number of steps done (undo goes back to 0).
  std::size_t Position() const { return position_; }
  std::size_t StepCount() const { return steps_.size(); }

  /// The current position is the state of the file as saved.
  void MarkSaved() { saved_ = position_; }
  /// No position is the saved state any more.
  void ForgetSaved() { saved_.reset(); }
  bool AtSaved() const { return saved_ == position_; }

  /// The bytes the steps keep (for the memory bound).
  std::size_t StoredBytes() const;

 private:
  /// One changed object of a step: its state is prefix bytes, then the
  /// changed run (beforeSize bytes before, afterSize bytes after the step),
  /// then the same rest.
  struct Change {
    TEditable object;
    std::size_t prefix;
    std::size_t beforeSize;
    std::size_t afterSize;
    std::size_t offset;  // of the before run in the step's bytes; the after run follows
  };
  struct Step {
    std::vector<Change> changes;
    std::vector<std::uint8_t> bytes;
  };
  /// A state copied in the open step: its place in pending_.
  struct Pending {
    TEditable object;
    std::size_t offset;
    std::size_t size;
  };

  /// Remember and Discard where there is something to do.
  void RememberInStep(TEditable object);
  void DiscardAll();
  /// Turns the copied states into a step; true when one was kept.
  bool CloseStep();
  /// Applies one direction of a step; false when an object's state no longer
  /// fits the step (the history is then cleared).
  bool Apply(const Step& step, bool undo);

  std::vector<Step> steps_;
  std::size_t position_ = 0;
  std::optional<std::size_t> saved_ = 0;
  int depth_ = 0;
  bool spoiled_ = false;
  bool applying_ = false;
  std::vector<Pending> pending_;
  std::vector<std::uint8_t> pendingBytes_;
  std::unordered_map<const void*, std::size_t> remembered_;
};

}  // namespace kestrion::savegame
