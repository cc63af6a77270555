#pragma once
// Saved games for the window tests, composed with the fixture builder, and
// user services that record what the model shows.

#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fixture/games.h"
#include "fixture/writer.h"
#include "foundation/byte_stream.h"
#include "foundation/user_services.h"
#include "savegame/chunk_table.h"
#include "savegame/document.h"
#include "savegame/saved_game_file.h"

namespace kestrion::test {

/// Records the model's messages; answers the version question with a preset.
class UiRecordingServices : public foundation::IMessageBox,
                            public foundation::IBeeper,
                            public foundation::IVersionChooser {
 public:
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void Beep() override {}
  std::optional<std::int32_t> ChooseVersion() override { return versionChoice; }
  foundation::UserServices services() { return {*this, *this, *this}; }

  std::vector<std::string> messages;
  std::optional<std::int32_t> versionChoice;
};

/// The bytes of a saved game read into a new document through the program's
/// open; null when they are no saved game. The open's other errors pass
/// through.
inline std::unique_ptr<savegame::TLoM> loadDocument(const foundation::Bytes& bytes,
                                                    UiRecordingServices& services) {
  try {
    return savegame::openSavedGameBytes(bytes, "", services.services(),
                                        {savegame::FileForm::SavedGame})
        .document;
  } catch (const savegame::ENotASavedGame&) {
    return nullptr;
  }
}

}  // namespace kestrion::test
