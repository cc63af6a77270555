// The document tree of whatever loads, and the text of every row.

#include <memory>

#include "fuzz_support.h"
#include "ui/core/tree_builder.h"
#include "ui/core/tree_node.h"
#include "ui/core/vi_list.h"

namespace {

// Goes depth first through node and its children and adds up the lengths of captions and row
// texts. makeRows may return null, and then only the caption and the children count.
std::size_t VisitRows(const kestrion::ui::TreeNode& node) {
  std::size_t length = node.caption().size();
  if (const std::unique_ptr<kestrion::ui::TVIList> rows = node.makeRows()) {
    for (const auto& row : *rows) {
      length += row->GetText().size();
    }
  }
  for (std::int32_t i = 0; i < node.childCount(); ++i) {
    length += VisitRows(node.child(i));
  }
  return length;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QuietServices services;
  const std::unique_ptr<kestrion::savegame::TLoM> document =
      LoadImage(services, BuildImage(DecodeParts(data, size)));
  // Input that does not load ends the run as a normal result, because BuildTree below needs a
  // document to refer to.
  if (!document) {
    return 0;
  }
  const std::unique_ptr<kestrion::ui::TreeNode> top = kestrion::ui::BuildTree(*document, nullptr);
  VisitRows(*top);
  return 0;
}
