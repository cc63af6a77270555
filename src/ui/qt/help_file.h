#pragma once
// Where the editor finds its help page kestrion.htm: beside the executable in
// a build tree, or in ../share/kestrion/ relative to the executable's folder
// once installed (bin/kestrion and share/kestrion/kestrion.htm).

#include <QString>

namespace kestrion::ui {

/// The path of the help page for an executable in applicationDir: the first
/// existing of applicationDir/kestrion.htm and
/// applicationDir/../share/kestrion/kestrion.htm; empty when neither exists.
QString findHelpFile(const QString& applicationDir);

}  // namespace kestrion::ui
