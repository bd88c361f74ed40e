// The game library's identity; the game's own systems live beside this file.
namespace game {
const char* const kGameName = "Pinwood";
}
