#pragma once
// Where the editor finds its help page: beside the executable in a build tree,
// or in ../share/kestrion/ relative to the executable's folder once installed
// (bin/kestrion and share/kestrion/kestrion.htm). The German page is
// kestrion.htm, the English one kestrion_en.htm beside it.

#include <QString>

#include "foundation/language.h"

namespace kestrion::ui {

/// The file name of the help page in language: "kestrion.htm" or
/// "kestrion_en.htm".
QString helpFileName(foundation::Language language);

/// The path of the help page in language for an executable in applicationDir:
/// the first existing of applicationDir/NAME and
/// applicationDir/../share/kestrion/NAME; for English, when its page is in
/// neither place, the German page found the same way; empty when there is
/// none.
QString findHelpFile(const QString& applicationDir,
                     foundation::Language language = foundation::Language::German);

}  // namespace kestrion::ui
