#pragma once
// ImageList1 of the main window: the 16 x 16 pictures of tree nodes and
// property rows. 0 a closed folder, 1 an open folder, 2 a sheet with a pencil
// (an editable row), 3 a plain sheet (a read-only row). Each model holds its
// own list, so no picture outlives the application object.

#include <QIcon>
#include <array>

namespace kestrion::ui {

enum ImageIndex { ImageClosedFolder = 0, ImageOpenFolder = 1, ImageEditable = 2, ImagePlain = 3 };

class TImageList {
 public:
  TImageList();

  /// The picture at index (0..3); an empty icon for any other index.
  QIcon icon(int index) const;
  /// A tree node's icon: the picture of imageIndex, and that of selectedIndex
  /// while the node is selected.
  QIcon treeIcon(int imageIndex, int selectedIndex) const;

 private:
  std::array<QIcon, 4> icons_;
  std::array<std::array<QIcon, 4>, 4> pairs_;
};

}  // namespace kestrion::ui
